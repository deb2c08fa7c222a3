// The URL recorder's meta-object is generated beside this file.
#include "OpenedUrls.h"
