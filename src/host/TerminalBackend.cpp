#include "host/Backend.h"
