#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/monitor/sample_table.h"
#include "app/sensors/sensor_chips.h"
#include "app/sensors/sensor_discovery.h"

class ReaderPool;

// How a run's readings are taken. Every sensor file (discovery's scan and first readings,
// then every reading) is read on a reader thread (reader_pool.h), chip by chip, and the
// thread that owns the sampler (the X thread, or the loop of a run without a window)
// takes in what came back whenever the pool's descriptor says so. Without a pool the
// reads are made on the owner's thread as they are asked for.
//
// A sample falls due on the run's grid and begins: every chip whose inputs are due and
// that is not busy gets a read. A chip still busy with an earlier read when its inputs
// fall due is stalled for that sample and gets no second read; it is read at the first
// due time after its read came back. The sample is whole once every read begun for it
// came back, or read_wait_s after it fell due: a chip whose read is still out then holds
// its last reading over (carried), and what the read brings goes to the next sample.
//
// Some chips are read at a slower pace, holding their last reading over between: a chip
// whose reads take over slow_read_s (the median of its last five) every two intervals, up
// to 60 s apart; a device that may suspend itself (device_power.h) no more often than its
// sleeper period, its power state looked at every interval so that a device that wakes is
// read at once. Each pace is said once, in a notice.
//
// A chip's limit files are read with its inputs at discovery and then every
// limits_period_s (never on every reading: an NVMe drive gets a command for each), on the
// reader like its readings, and not while its device sleeps: then at its first read
// awake.
class Sampler {
 public:
  // Without readers every read is made on the calling thread.
  explicit Sampler(ReaderPool* readers = nullptr);
  Sampler(Sampler&&) noexcept;
  Sampler& operator=(Sampler&&) noexcept;
  ~Sampler();
  // Reads of this sampler's still out are forgotten.
  void use_readers(ReaderPool* readers);

  /* Discovery */
  // Forgets every read under way and starts finding the sensors the choice shows.
  void discover(const std::string& sysfs_root, const SensorChoice& choice);
  bool discovering() const { return phase_ == Phase::scanning || phase_ == Phase::first_reads; }
  // Once every first reading is in: the run's sensors (keep_shown; with --distinct a
  // sleeping one too, at most the choice's run capacity) and their first readings. The
  // chips are read from then on at the pace of this interval.
  struct Found {
    Discovery discovery;
    std::vector<Reading> first;
  };
  std::optional<Found> take_discovery(double interval_s);

  /* What came back */
  // Takes in every read that came back; cheap when none did.
  void collect();
  // Readable when reads have come back; -1 without readers.
  int ready_fd() const;

  /* Samples */
  // Begins the sample due at `due` (monotonic seconds).
  void begin_sample(double due);
  bool sample_begun() const { return sample_.begun; }
  bool sample_whole(double now) const;
  // The begun sample's reading of every sensor (the discovered ones, in order); it ends.
  // Each sensor's own_limit_millic is brought up to the limits last read first, as whether
  // a reading is plausible goes by it.
  std::vector<Reading> take_sample(std::vector<SensorRecord>& sensors);
  // The limits read since the last call, each sensor's by its place in the discovery's
  // list, as the kernel gave them and checked (check_limits).
  struct LimitsRead {
    size_t sensor = 0;
    SensorLimits limits;
  };
  std::vector<LimitsRead> take_limits();
  // By when the owner must look again, whatever comes back: a sample's wait running out,
  // the pool to be grown. Infinity when nothing is waited for.
  double next_wake(double now);
  // The paces of the chips said since the last call, each once.
  std::vector<std::string> take_notices();
  // Forgets everything; reads still out are ignored when they come back.
  void stop();

 private:
  enum class Phase { idle, scanning, first_reads, running };
  struct ScanTask;
  struct ChipTask;
  struct Chip;

  void submit(std::uint32_t index, const std::string& key, std::function<void()> work);
  void take_in(std::uint64_t ticket);
  void took_scan();
  void took_read(Chip& chip);
  void took_limits(Chip& chip);
  void read(Chip& chip, bool inputs, double due);
  void note_duration(Chip& chip, double seconds);
  void set_period(Chip& chip);

  ReaderPool* readers_;
  std::uint32_t generation_ = 0;
  Phase phase_ = Phase::idle;
  std::shared_ptr<ScanTask> scan_;
  std::vector<Chip> chips_;
  int first_reads_out_ = 0;
  double interval_s_ = 0;
  struct {
    bool begun = false;
    double wait_until = 0;
    int waiting = 0;  // reads begun for it still out
  } sample_;
  std::vector<std::uint64_t> finished_here_;  // without readers
  std::vector<std::string> notices_;
};

/* The rules, apart */
inline constexpr double read_wait_s = 0.1;
inline constexpr double slow_read_s = 0.1;
inline constexpr double limits_period_s = 600;
// A file's value as a reading: none (the read failed, or held no number), or beyond what
// a reading holds, is unavailable; a value that is not a temperature (plausibility.h)
// implausible.
Reading reading_from(const SensorRecord& sensor, std::optional<long> file_value);
// How often a slow chip is read in a run of this interval: every two intervals, no more
// than 60 s apart (nor closer than one interval).
double slow_period_s(double interval_s);
// Whether a chip last read at `last_due` is due again at `due`: a period has gone by, to
// half an interval (the grid's due times are exact, a pace is whole intervals).
bool inputs_due(double due, double last_due, double period_s, double interval_s);
