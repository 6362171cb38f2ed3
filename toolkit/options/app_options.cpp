/*
 * Defines the process-wide options record, which starts with its declared defaults.
 */
#include "toolkit/options/app_options.h"

AppOptions app_options;
