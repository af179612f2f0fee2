#include "tests/window/x_session.h"
