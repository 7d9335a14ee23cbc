// The test classes register their type keys from this file's static initialisers.
#include "tests/engine/content/content_types.hpp"
