#include "wbforms/util/WbDefines.h"
