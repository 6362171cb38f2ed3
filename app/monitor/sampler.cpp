/*
 * Finds the sensor chips and reads them sample by sample, on a pool of readers or, without one, on
 * the calling thread. Each piece of work goes through submit under a ticket, and collect hands
 * finished tickets to took_scan or took_read, which alone bring results into the sampler's state.
 * The order is discover, then take_discovery until it returns a result, then for each sample
 * begin_sample, sample_whole until it is true, and take_sample. A chip has at most one read out,
 * so a slow one delays a sample only up to a fixed wait, and its last reading is held over or it
 * is called stalled.
 */
#include "app/monitor/sampler.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "app/monitor/printf_text.h"
#include "app/sensors/device_power.h"
#include "app/sensors/plausibility.h"
#include "app/sensors/reader_pool.h"

namespace {

constexpr double never = std::numeric_limits<double>::infinity();
// Other indices are places in chips_, so the highest 32-bit number is left for the scan.
constexpr std::uint32_t scan_index = 0xFFFFFFFF;
constexpr size_t durations_kept = 5;
constexpr double longest_slow_period_s = 60;

std::uint64_t ticket_of(std::uint32_t generation, std::uint32_t index) {
  // Generation 2 and index 3 give 0x200000003; take_in splits the two halves again.
  return (std::uint64_t(generation) << 32) | index;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For an even number this is the upper of the middle two: 1 and 3 give 3. The list must not be
  // empty.
  return values[values.size() / 2];
}

// "2 s", "0.5 s".
std::string seconds_text(double seconds) { return printf_text("%g s", seconds); }

}  // namespace

// Shared with the work that fills it, so it stays alive if stop() lets go of it while the scan is
// still running.
struct Sampler::ScanTask {
  std::string sysfs_root;
  SensorChoice choice;
  Candidates found;
  std::vector<SensorChip> chips;
};

// The chip and the read it is given, shared with the reader while the read is out.
struct Sampler::ChipTask {
  SensorChip chip;
  ChipRead read;
};

// What the owner's thread knows of a chip.
struct Sampler::Chip {
  std::shared_ptr<ChipTask> task;
  // While this is set the reader may be writing to task->read, so its results are looked at only
  // once took_read has cleared it.
  bool busy = false;
  double read_due = 0;  // of the read out
  // Minus infinity makes a chip whose inputs were never read due at any time, as one asleep at
  // discovery is.
  double last_inputs_due = -never;
  double period_s = 0;
  bool sleeper = false;  // its device may suspend itself
  double sleeper_period_s = 0;
  bool slow = false;
  // Keeps the notice to one per chip, even if its pace changes back and forth.
  bool slow_said = false;
  std::vector<double> durations;  // of its latest reads of the inputs
  // Its newest reading, held over while it is not read.
  std::vector<std::optional<long>> latest;
  bool latest_asleep = false;
  bool fresh = false;      // a read came back since the last sample
  bool in_sample = false;  // a read was begun for the sample under way
  bool stalled = false;    // busy when its inputs fell due for the sample under way
  // When its limits are read next, with its inputs; negative: they were read at
  // discovery, and are due again a period after the first sample.
  double limits_due = 0;
  std::vector<std::optional<long>> own_limits;  // per input, of the limits read last
  std::vector<SensorLimits> new_limits;          // per input, read and not taken yet
};

Reading reading_from(const SensorRecord& sensor, std::optional<long> file_value) {
  const Millidegrees value = reading_of(file_value);
  // Returning here also ensures that file_value holds a number when it is dereferenced below.
  if (value == no_reading) return {no_reading, ReadingState::unavailable};
  return {value, implausible(sensor, *file_value) ? ReadingState::implausible : ReadingState::ok};
}

double slow_period_s(double interval_s) {
  // Twice the interval, but at most 60 s and never less than the interval: 5 s gives 10, 40 s
  // gives 60 and 100 s stays 100.
  return std::max(interval_s, std::min(2 * interval_s, longest_slow_period_s));
}

bool inputs_due(double due, double last_due, double period_s, double interval_s) {
  // Half an interval of slack picks the nearest sample and absorbs small shifts in the due times.
  // At a 2 s interval and a 4 s period, inputs last due at 10 are not due at 12 but are at 14, or
  // at 13.9.
  return due - last_due >= period_s - interval_s / 2;
}

Sampler::Sampler(ReaderPool* readers) : readers_(readers) {}
// Defaulted here, where Chip and ScanTask are complete types, as moving and destroying their
// containers needs.
Sampler::Sampler(Sampler&&) noexcept = default;
Sampler& Sampler::operator=(Sampler&&) noexcept = default;
Sampler::~Sampler() = default;

void Sampler::use_readers(ReaderPool* readers) {
  // Work that is out belongs to the old pool, so the run is given up before the pointer changes.
  stop();
  readers_ = readers;
}

void Sampler::submit(std::uint32_t index, const std::string& key, std::function<void()> work) {
  const std::uint64_t ticket = ticket_of(generation_, index);
  if (readers_) return readers_->submit(ticket, key, std::move(work));
  work();
  // The result is only queued, not taken in, so the caller can finish its own bookkeeping first;
  // collect does the rest.
  finished_here_.push_back(ticket);
}

int Sampler::ready_fd() const { return readers_ ? readers_->ready_fd() : -1; }

void Sampler::stop() {
  // Work still out cannot be called back. The new generation makes take_in drop its ticket when it
  // arrives, and the shared task it holds keeps its memory valid.
  ++generation_;
  phase_ = Phase::idle;
  scan_.reset();
  chips_.clear();
  first_reads_out_ = 0;
  sample_ = {};
  finished_here_.clear();
}

void Sampler::discover(const std::string& sysfs_root, const SensorChoice& choice) {
  stop();
  phase_ = Phase::scanning;
  scan_ = std::make_shared<ScanTask>();
  scan_->sysfs_root = sysfs_root;
  scan_->choice = choice;
  submit(scan_index, "", [scan = scan_] {
    scan->found = find_candidates(scan->sysfs_root, scan->choice);
    scan->chips = chips_of(scan->found.records);
  });
}

void Sampler::collect() {
  // Without readers a read taken in may begin others, which are done at once.
  while (!finished_here_.empty()) {
    std::vector<std::uint64_t> finished;
    // Swapped out first, because take_in can start reads that append to finished_here_ during the
    // loop. The outer loop then takes those in too, so without readers the scan and the first
    // reads finish in one call.
    finished.swap(finished_here_);
    for (std::uint64_t ticket : finished) take_in(ticket);
  }
  if (!readers_ || !readers_->has_finished()) return;
  for (std::uint64_t ticket : readers_->take_finished()) take_in(ticket);
}

void Sampler::take_in(std::uint64_t ticket) {
  if (std::uint32_t(ticket >> 32) != generation_) return;  // of a run given up
  const std::uint32_t index = std::uint32_t(ticket);
  if (index == scan_index) return took_scan();
  if (index < chips_.size()) took_read(chips_[index]);
}

void Sampler::took_scan() {
  phase_ = Phase::first_reads;
  for (SensorChip& found : scan_->chips) {
    Chip chip;
    chip.task = std::make_shared<ChipTask>();
    chip.task->read = chip_read_for(found);
    // Nothing read yet, as for a chip that sleeps at discovery.
    chip.latest.resize(found.sensors.size());
    chip.own_limits.resize(found.sensors.size());
    // Moved last, since the read and the sizes above are made from it.
    chip.task->chip = std::move(found);
    chips_.push_back(std::move(chip));
  }
  scan_->chips.clear();
  first_reads_out_ = int(chips_.size());
  // Reads start only when every chip is in place, because read() takes the ticket's index from the
  // chip's position in chips_. With no chips the count is 0 and take_discovery can go on at once.
  for (Chip& chip : chips_) read(chip, true, 0);
}

void Sampler::read(Chip& chip, bool inputs, double due) {
  chip.busy = true;
  chip.read_due = due;
  chip.task->read.read_inputs = inputs;
  // Limits are read only along with the inputs. limits_due starts at 0, so the first read includes
  // them, and a chip that slept then gets them with its first real read.
  chip.task->read.read_limits = inputs && chip.limits_due >= 0 && due >= chip.limits_due;
  chip.task->read.asleep = false;
  const std::uint32_t index = std::uint32_t(&chip - chips_.data());
  // The work holds the task and not the Chip, which may be gone by the time it runs.
  submit(index, chip.task->chip.key, [task = chip.task] { read_chip(task->chip.files, task->read); });
}

void Sampler::took_read(Chip& chip) {
  chip.busy = false;
  const ChipRead& read = chip.task->read;
  // An asleep device keeps its old values but is reported as asleep. A read that neither found it
  // asleep nor read the inputs changes nothing here, so the last reading is carried.
  if (read.asleep) {
    chip.latest_asleep = true;
    chip.fresh = true;
  } else if (read.read_inputs) {
    chip.latest = read.values;
    chip.latest_asleep = false;
    chip.fresh = true;
    // The time the read was due, not when it ended, so that slow reads do not push the schedule
    // back.
    chip.last_inputs_due = chip.read_due;
    note_duration(chip, read.seconds);
    if (read.read_limits) took_limits(chip);
  }
  if (phase_ == Phase::first_reads) {
    --first_reads_out_;
    return;
  }
  // A read that returns after its sample was taken has in_sample cleared, so it makes the chip
  // fresh for the next sample without lowering that sample's count.
  if (chip.in_sample && sample_.begun) {
    chip.in_sample = false;
    --sample_.waiting;
  }
}

void Sampler::took_limits(Chip& chip) {
  ChipRead& read = chip.task->read;
  for (size_t k = 0; k < chip.own_limits.size() && k < read.limits.size(); ++k) {
    // Worked out before the limits are moved away: own_limits stays with the chip for every
    // sample, while new_limits waits for take_limits.
    chip.own_limits[k] = highest_limit_millic(read.limits[k]);
  }
  chip.new_limits = std::move(read.limits);
  read.limits.clear();
  // At discovery the time of the first sample is not known, so -1 leaves it to begin_sample to set
  // the date.
  chip.limits_due = phase_ == Phase::first_reads ? -1 : chip.read_due + limits_period_s;
}

void Sampler::note_duration(Chip& chip, double seconds) {
  if (chip.durations.size() == durations_kept) chip.durations.erase(chip.durations.begin());
  chip.durations.push_back(seconds);
  // With five durations kept, one long read among four short ones leaves the median, and so the
  // pace, as it was.
  const double typical = median(chip.durations);
  const bool slow = typical > slow_read_s;
  if (slow == chip.slow) return;
  chip.slow = slow;
  set_period(chip);
  // Slowness found during the first reads is not announced here but by take_discovery, once the
  // interval is known.
  if (!slow || chip.slow_said || phase_ != Phase::running) return;
  chip.slow_said = true;
  notices_.push_back(printf_text("%s takes %.1f s to read: read every %s", chip.task->chip.title.c_str(), typical,
                                 seconds_text(chip.period_s).c_str()));
}

void Sampler::set_period(Chip& chip) {
  // The longest of the periods that apply wins: at a 2 s interval a slow chip gets 4 s, but 10 s
  // if its sleeper period is 10.
  chip.period_s = interval_s_;
  if (chip.sleeper) chip.period_s = std::max(chip.period_s, chip.sleeper_period_s);
  if (chip.slow) chip.period_s = std::max(chip.period_s, slow_period_s(interval_s_));
}

std::optional<Sampler::Found> Sampler::take_discovery(double interval_s) {
  collect();
  // Empty until every first read is in, so the caller asks again; after a success the phase is
  // running and it gives nothing more.
  if (phase_ != Phase::first_reads || first_reads_out_ > 0) return std::nullopt;
  Found found;
  std::vector<FirstReading> first(scan_->found.records.size());
  for (const Chip& chip : chips_) {
    for (size_t k = 0; k < chip.task->chip.sensors.size(); ++k) {
      // Up to keep_only below, a chip's sensors are numbers of candidates; afterwards they are
      // places in the run, which take_sample relies on.
      first[size_t(chip.task->chip.sensors[k])] = first_reading_of(chip.task->read, k);
    }
  }
  found.discovery = keep_shown(std::move(scan_->found.records), first, scan_->choice.distinct,
                               run_capacity(scan_->choice));
  found.discovery.hidden = scan_->found.hidden;
  scan_.reset();

  // The inverse of candidate_of: if that is {2, 5}, entry 2 becomes 0, entry 5 becomes 1 and the
  // rest stay -1, meaning not kept.
  std::vector<int> new_index(first.size(), -1);
  for (size_t i = 0; i < found.discovery.candidate_of.size(); ++i) {
    new_index[size_t(found.discovery.candidate_of[i])] = int(i);
  }
  found.first.resize(found.discovery.sensors.size());
  for (Chip& chip : chips_) {
    SensorChip& files = chip.task->chip;
    for (size_t k = 0; k < files.sensors.size(); ++k) {
      const int kept = new_index[size_t(files.sensors[k])];
      if (kept < 0) continue;
      const FirstReading reading = first_reading_of(chip.task->read, k);
      found.discovery.sensors[size_t(kept)].own_limit_millic = chip.own_limits[k];
      found.first[size_t(kept)] = reading.asleep ? Reading{no_reading, ReadingState::asleep}
                                                 : reading_from(found.discovery.sensors[size_t(kept)], reading.value);
    }
    // What is kept by input is by input as the chip keeps them after this.
    const auto kept_inputs = [&](auto& by_input) {
      std::remove_reference_t<decltype(by_input)> kept;
      for (size_t k = 0; k < files.sensors.size() && k < by_input.size(); ++k) {
        if (new_index[size_t(files.sensors[k])] >= 0) kept.push_back(std::move(by_input[k]));
      }
      by_input = std::move(kept);
    };
    // These lists must shrink in step with the chip's sensors, since take_sample and take_limits
    // pair them by position.
    kept_inputs(chip.latest);
    kept_inputs(chip.own_limits);
    kept_inputs(chip.new_limits);
    // Done after the lookups above, which need the candidate numbers it replaces and the first
    // read that the next line overwrites.
    if (!keep_only(files, new_index)) continue;
    chip.task->read = chip_read_for(files);
  }
  // This moves chips to new positions, which tickets refer to; no read is out at this point, so
  // none is misdirected.
  std::erase_if(chips_, [](const Chip& chip) { return chip.task->chip.sensors.empty(); });

  phase_ = Phase::running;
  interval_s_ = interval_s;
  for (Chip& chip : chips_) {
    // The first readings leave through found.first, so they must not pass for a read made for the
    // first sample.
    chip.fresh = false;
    const std::optional<DevicePower>& power = chip.task->chip.files.power;
    chip.sleeper = power && power->may_suspend;
    if (chip.sleeper) chip.sleeper_period_s = sleeper_period_s(interval_s, power->autosuspend_delay_s);
    // Set again even for a chip already marked slow, whose period was worked out before this run's
    // interval was stored.
    set_period(chip);
    if (chip.sleeper) {
      notices_.push_back(printf_text("%s may sleep when idle: read every %s, so that it can",
                                     chip.task->chip.title.c_str(), seconds_text(chip.period_s).c_str()));
    }
    if (chip.slow) {
      chip.slow_said = true;
      notices_.push_back(printf_text("%s takes %.1f s to read: read every %s", chip.task->chip.title.c_str(),
                                     median(chip.durations), seconds_text(chip.period_s).c_str()));
    }
  }
  return found;
}

void Sampler::begin_sample(double due) {
  // Takes in late reads first, so that chips that have come back are free to be read again.
  collect();
  sample_ = {true, due + read_wait_s, 0};
  for (Chip& chip : chips_) {
    chip.in_sample = false;
    if (chip.limits_due < 0) chip.limits_due = due + limits_period_s;
    const bool due_now = inputs_due(due, chip.last_inputs_due, chip.period_s, interval_s_);
    // Busy alone is not stalled: a chip on a slower pace whose inputs are not due yet just has its
    // reading carried.
    chip.stalled = chip.busy && due_now;
    // The task is shared with the reader, so a second read must not start while one is out.
    if (chip.busy) continue;
    // A device that may suspend is looked at every time, so that one that wakes is read.
    if (!due_now && !chip.task->chip.files.power) continue;
    chip.in_sample = true;
    ++sample_.waiting;
    read(chip, due_now, due);
  }
  // Reads made on this thread are in already.
  collect();
}

bool Sampler::sample_whole(double now) const {
  // Once the wait is over the sample counts as whole, so a chip that hangs holds it up by
  // read_wait_s at most.
  return sample_.begun && (sample_.waiting <= 0 || now >= sample_.wait_until);
}

std::vector<Reading> Sampler::take_sample(std::vector<SensorRecord>& sensors) {
  collect();
  std::vector<Reading> readings(sensors.size());
  for (Chip& chip : chips_) {
    const SensorChip& files = chip.task->chip;
    for (size_t k = 0; k < files.sensors.size(); ++k) {
      const size_t i = size_t(files.sensors[k]);
      if (i >= readings.size()) continue;
      // Set before reading_from, which passes this record to the check for implausible values.
      sensors[i].own_limit_millic = chip.own_limits[k];
      // A stalled chip whose read came back before the sample was taken is fresh, and gives its
      // value after all.
      if (!chip.fresh && chip.stalled) {
        readings[i] = {no_reading, ReadingState::stalled};
        continue;
      }
      readings[i] = chip.latest_asleep ? Reading{no_reading, ReadingState::asleep} : reading_from(sensors[i], chip.latest[k]);
      // A read begun for this sample but still out leaves the chip neither fresh nor stalled, so
      // its last reading is carried. If it is still out when the inputs fall due again, that
      // sample says stalled.
      readings[i].carried = !chip.fresh;
    }
    chip.fresh = false;
    chip.in_sample = false;
    chip.stalled = false;
  }
  sample_ = {};
  return readings;
}

std::vector<Sampler::LimitsRead> Sampler::take_limits() {
  std::vector<LimitsRead> read;
  for (Chip& chip : chips_) {
    const std::vector<int>& sensors = chip.task->chip.sensors;
    for (size_t k = 0; k < chip.new_limits.size() && k < sensors.size(); ++k) {
      read.push_back({size_t(sensors[k]), std::move(chip.new_limits[k])});
    }
    // Each set of limits is handed over once; those read at discovery come with the first call.
    chip.new_limits.clear();
  }
  return read;
}

double Sampler::next_wake(double now) {
  double wake = sample_.begun && sample_.waiting > 0 ? sample_.wait_until : never;
  // The pool's tend() gives seconds from now, so it is added to now before the earlier time is
  // chosen. With no pool and no read awaited the result is infinity.
  if (readers_) wake = std::min(wake, now + readers_->tend());
  return wake;
}

std::vector<std::string> Sampler::take_notices() {
  std::vector<std::string> notices;
  notices.swap(notices_);
  return notices;
}
