/*
 * Supplies the toolkit's test environment to tests whose own source does not declare it.
 */
#include "platform/mfc/testing/ToolkitTest.h"

LYRA_TOOLKIT_TEST_ENVIRONMENT();
