#include "shell/Shell.h"
