#pragma once
// Keeps every CColorSchemePictureColor in step with the current colour scheme: a picture gets its
// colour when it registers and at every change of scheme, for as long as it stays registered. A picture
// without an entry for the scheme keeps its look and is reported, each time (CSColorSchemePicture).

#include "game/components/c_color_scheme_picture_color.hpp"
#include "game/systems/cs_color_scheme_picture.hpp"

namespace game {

class CSColorSchemePictureColor final
    : public CSColorSchemePicture<CSColorSchemePictureColor, CColorSchemePictureColor> {
  // The base by its name inside the class: its template arguments hold a comma that the macro cannot take.
  ENGINE_OBJECT(CSColorSchemePictureColor, CSColorSchemePicture)
};

}  // namespace game
