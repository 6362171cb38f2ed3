#pragma once
#include <string>

#include "tests/support/console_texts.h"

// What the program prints for its four synthetic zones, kept apart from the program's own
// copy so that the tests check it independently.
namespace synthetic_reports {

using console_texts::table_header;
inline const std::string rows_of_5 =
    "x86_pkg_temp           41.0C   35.0C   41.0C  ▁▇▅▂█\n"
    "acpitz                 44.0C   41.0C   46.0C  ▇▄▁█▅\n"
    "iwlwifi_1              47.0C   47.0C   53.0C  ▂█▆▃▁\n"
    "nvme                   57.0C   54.0C   59.0C  ▇▄▁█▅\n";
// "Show example data" with Count 5.
inline const std::string example_table_5 =
    table_header + rows_of_5 + "4 zone(s) sampled 5 time(s)\n";
// "Run selftest", every time.
inline const std::string selftest_report =
    example_table_5 + "selftest: ok (4 mock zones x 5 samples)\n";

}  // namespace synthetic_reports
