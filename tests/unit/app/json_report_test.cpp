/*
 * Checks the JSON text made from a monitor state: its exact layout, its handling of odd sensor
 * names, and what it says of readings that failed. state_with builds a state with named sensors
 * and, where given, plain readings; json_report_text turns it into text. Layout tests compare that
 * text directly, while the others parse it with nlohmann::json and compare values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/monitor/json_report.h"
#include "tests/unit/app/filled_samples.h"

namespace {

// Row i of `readings` belongs to names[i]. The interval is fixed at 2, which is the interval_s the
// expected texts show, and the path is made from the index, so the second sensor gets hwmon1.
std::unique_ptr<MonitorState> state_with(const std::vector<std::string>& names,
                                         const std::vector<std::vector<double>>& readings, int wanted) {
  auto state = std::make_unique<MonitorState>();
  state->plan = {wanted, 2};
  state->sensors.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    state->sensors[i].name = names[i];
    state->sensors[i].path = "/sys/class/hwmon/hwmon" + std::to_string(i) + "/temp1_input";
  }
  fill_samples(*state, readings);
  return state;
}

TEST(JsonReport, FieldsInTheirOrderAndNumbersUnrounded) {
  auto state = state_with({"Package id 0", "acpitz"}, {{45.5, 38.875, 52.0}, {-0.001, -5.25, 0}}, 3);
  // Compared as text because a parsed nlohmann::json object sorts its keys, which would hide a
  // change of order. The values also pin the number format: 38.875 keeps its three decimals and 0
  // is written as 0.0. The hottest is chosen by the newest readings, here 52.0 against 0.
  EXPECT_EQ(json_report_text(*state),
            R"({"samples":3,"interval_s":2,"hottest":{"name":"Package id 0","current":52.0},"zones":[)"
            R"({"name":"Package id 0","path":"/sys/class/hwmon/hwmon0/temp1_input","state":"ok",)"
            R"("readings":[45.5,38.875,52.0],"current":52.0,"min":38.875,"max":52.0},)"
            R"({"name":"acpitz","path":"/sys/class/hwmon/hwmon1/temp1_input","state":"ok",)"
            R"("readings":[-0.001,-5.25,0.0],"current":0.0,"min":-5.25,"max":0.0}]})"
            "\n");
}

// Names are whatever bytes a driver put in its label file; the document must parse (the
// parser rejects invalid UTF-8 and raw control bytes) and keep every valid character.
TEST(JsonReport, HostileNamesStillGiveValidJson) {
  struct Case {
    const char* what;
    std::string name;
    std::string parsed;  // the name as a JSON reader sees it
  };
  // Valid text comes back unchanged, control bytes included, while invalid UTF-8 is replaced by
  // U+FFFD, the bytes ef bf bd. The cut sequence has two bytes of a three-byte character and gives
  // one replacement, not two.
  const Case cases[] = {
      {"quotes", "say \"hi\"", "say \"hi\""},
      {"backslashes", "C:\\temp\\", "C:\\temp\\"},
      {"control bytes", "tab\there\x01\x1b" "[31m\x7f", "tab\there\x01\x1b" "[31m\x7f"},
      {"UTF-8 kept", "Température °C", "Température °C"},
      {"a lone byte", "bad\xff name", "bad\xef\xbf\xbd name"},
      {"a cut sequence", "cut \xe2\x82", "cut \xef\xbf\xbd"},
      {"a stray continuation", "\x80" "x", "\xef\xbf\xbd" "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto state = state_with({c.name}, {{40.0}}, 1);
    const std::string text = json_report_text(*state);
    // Declared outside the macro so that the parsed document is still in scope for the checks
    // below; the assertion ends the test on a parse error, before an empty document is indexed.
    nlohmann::json doc;
    ASSERT_NO_THROW(doc = nlohmann::json::parse(text)) << text;
    EXPECT_EQ(doc["zones"][0]["name"].get<std::string>(), c.parsed);
    EXPECT_EQ(doc["zones"][0]["readings"], (std::vector<double>{40.0}));
  }
}

// Readings that did not take place are null, whatever the window shows for them, and only
// ok readings can be the hottest.
TEST(JsonReport, ReadingsThatDidNotHappenAreNullAndTheHottestIsReal) {
  using S = ReadingState;
  struct Case {
    const char* what;
    std::vector<Reading> first, second;  // one reading of each of two sensors per sample
    nlohmann::json zone0, zone1, hottest;
  };
  // A json value rather than a bare nullptr, so it can stand in the tables as an element. In the
  // braces below, nlohmann::json makes an object of a list of pairs that each start with a string,
  // and an array of other lists.
  const nlohmann::json null = nullptr;
  // A zone's state is that of its newest reading, and min and max pass over the nulls: 40.0 then a
  // failed read gives 40.0 for both. A held-over reading keeps the state ok but is null itself, so
  // with the other sensor stalled there is no hottest at all. Implausible values still count in
  // their own zone's min and max.
  const Case cases[] = {
      {"both read",
       {{40000, S::ok}, {50000, S::ok}},
       {{41000, S::ok}, {52000, S::ok}},
       {{"state", "ok"}, {"readings", {40.0, 41.0}}, {"current", 41.0}, {"min", 40.0}, {"max", 41.0}},
       {{"state", "ok"}, {"readings", {50.0, 52.0}}, {"current", 52.0}, {"min", 50.0}, {"max", 52.0}},
       {{"name", "b"}, {"current", 52.0}}},
      {"a failed read and a sleeping device",
       {{40000, S::ok}, {no_reading, S::asleep}},
       {{no_reading, S::unavailable}, {no_reading, S::asleep}},
       {{"state", "unavailable"}, {"readings", {40.0, null}}, {"current", null}, {"min", 40.0}, {"max", 40.0}},
       {{"state", "asleep"}, {"readings", {null, null}}, {"current", null}, {"min", null}, {"max", null}},
       null},
      {"a busy chip, and a reading held over from the one before",
       {{40000, S::ok}, {50000, S::ok}},
       {{no_reading, S::stalled}, {50000, S::ok, true}},
       {{"state", "stalled"}, {"readings", {40.0, null}}, {"current", null}, {"min", 40.0}, {"max", 40.0}},
       {{"state", "ok"}, {"readings", {50.0, null}}, {"current", null}, {"min", 50.0}, {"max", 50.0}},
       null},
      {"an unconnected input is read and shown, but not the hottest",
       {{40000, S::ok}, {127000, S::implausible}},
       {{41000, S::ok}, {-104000, S::implausible}},
       {{"state", "ok"}, {"readings", {40.0, 41.0}}, {"current", 41.0}, {"min", 40.0}, {"max", 41.0}},
       {{"state", "implausible"}, {"readings", {127.0, -104.0}}, {"current", -104.0}, {"min", -104.0}, {"max", 127.0}},
       {{"name", "a"}, {"current", 41.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No readings are passed here, since plain numbers cannot carry a state; the samples are added
    // below with one Reading per sensor. Those are in thousandths of a degree, so 40000 is
    // reported as 40.0.
    auto state = state_with({"a", "b"}, {}, 2);
    start_samples(state->samples, {40.0, 50.0}, 2);
    add_sample(state->samples, 0, std::span<const Reading>(c.first));
    add_sample(state->samples, 1000, std::span<const Reading>(c.second));
    const nlohmann::json doc = nlohmann::json::parse(json_report_text(*state));
    EXPECT_EQ(doc["hottest"], c.hottest);
    for (int i = 0; i < 2; ++i) {
      nlohmann::json zone = doc["zones"][i];
      // The name and path are left out of the expected zones, so they must go before whole objects
      // are compared.
      zone.erase("name");
      zone.erase("path");
      EXPECT_EQ(zone, i == 0 ? c.zone0 : c.zone1) << i;
    }
  }
}

// With no sensors the zones are an empty array, not null, and `samples` still gives the 5 that
// were planned although none was taken.
TEST(JsonReport, NoZones) {
  auto state = state_with({}, {}, 5);
  EXPECT_EQ(json_report_text(*state), "{\"samples\":5,\"interval_s\":2,\"hottest\":null,\"zones\":[]}\n");
}

}  // namespace
