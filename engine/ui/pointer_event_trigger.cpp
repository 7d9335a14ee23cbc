#include "engine/ui/pointer_event_trigger.hpp"
