#include "host/Screen.h"
