#include "tests/lan/LanFixture.h"
