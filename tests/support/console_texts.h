#pragma once
#include <string>

// Texts the program prints on its console whatever the sensors, kept apart from the
// program's own copies so that the tests check them independently.
namespace console_texts {

inline const std::string table_header = "zone                     cur     min     max  history\n";
inline const std::string no_sensor_report =
    "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon\n"
    "This box (e.g. a VPS) has no readable thermal sensor; nothing is wrong.\n";
// The gallery fixture's steady readings over a run of five.
inline const std::string gallery_table_5 =
    table_header +
    "x86_pkg_temp           54.0C   54.0C   54.0C  ▅▅▅▅▅\n"
    "acpitz                 46.0C   46.0C   46.0C  ▅▅▅▅▅\n"
    "iwlwifi_1              41.0C   41.0C   41.0C  ▅▅▅▅▅\n"
    "Package id 0           55.0C   55.0C   55.0C  ▅▅▅▅▅\n"
    "Core 0                 51.0C   51.0C   51.0C  ▅▅▅▅▅\n"
    "Core 1                 53.0C   53.0C   53.0C  ▅▅▅▅▅\n"
    "Composite              38.9C   38.9C   38.9C  ▅▅▅▅▅\n"
    "7 zone(s) sampled 5 time(s)\n";

}  // namespace console_texts
