// The catcher's slot is a Qt one: this file has its header's meta-object built.
#include "support/UrlCatcher.h"
