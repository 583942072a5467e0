#include "dos/Dos.h"
