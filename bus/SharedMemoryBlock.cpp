#include "bus/SharedMemoryBlock.h"
