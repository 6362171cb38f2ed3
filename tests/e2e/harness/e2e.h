#pragma once
// Everything an end-to-end test needs. Include it after <gtest/gtest.h>.
#include "tests/e2e/harness/app_window.h"
#include "tests/e2e/harness/child_process.h"
#include "tests/e2e/harness/exit_status.h"
#include "tests/e2e/harness/running_app.h"
#include "tests/e2e/harness/settled_capture.h"
#include "tests/e2e/harness/sysfs_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sysfs_tree.h"
