#pragma once
// Keeps every CColorSchemePictureSprite in step with the current colour scheme: a picture gets its
// sprite when it registers and at every change of scheme, for as long as it stays registered. A picture
// without an entry for the scheme keeps its look and is reported, each time (CSColorSchemePicture).

#include "game/components/c_color_scheme_picture_sprite.hpp"
#include "game/systems/cs_color_scheme_picture.hpp"

namespace game {

class CSColorSchemePictureSprite final
    : public CSColorSchemePicture<CSColorSchemePictureSprite, CColorSchemePictureSprite> {
  // The base by its name inside the class: its template arguments hold a comma that the macro cannot take.
  ENGINE_OBJECT(CSColorSchemePictureSprite, CSColorSchemePicture)
};

}  // namespace game
