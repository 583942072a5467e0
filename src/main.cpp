#include "host/VirtualHost.h"
#include "host/ZoneTable.h"
#include "library/Library.h"
int main() { return 0; }
