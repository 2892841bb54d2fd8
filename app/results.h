// What the options ask of one run besides (or instead of) the chart: the
// report and operating points on standard output, the CSV and JSON files.
// The files are created before anything is asked, so a name that cannot be
// written is refused at once; they are written whole after the envelope.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/description_input.h"
#include "app/options.h"
#include "common/result.h"
#include "host/console/console.h"
#include "host/files/output_file.h"
#include "motor/motor_state.h"
#include "motor/sized_point.h"

namespace pmdc {

// Writes all of a text to standard output, or says why it could not.
using StandardOutput = std::function<Status(std::string_view)>;

// The point of one --at load on the motor as run, with the winding at its
// steady temperature unless the options hold it (winding_held); or the
// line that says why there is none (the load lies outside the envelope).
Result<SizedPoint> point_at_load(const MotorState& motor, const LoadRequest& request,
                                 bool winding_held);

class ResultOutputs {
 public:
  ResultOutputs();
  explicit ResultOutputs(StandardOutput standard_output);

  // Creates the files the options name, a name for this process's own
  // standard output taken as "-". Fails ("--csv NAME: ...") when one cannot
  // be created, would replace a motor data file, or lands in the same file
  // as another output (the screenshot among them).
  Status open(const Options& options, const std::optional<std::string>& screenshot = {});
  // The options as opened: what the run goes on with.
  const Options& options() const { return options_; }

  // After the envelope: an operating point outside it, or a result that
  // cannot be written, is the bell and one line on the console; the exit
  // code (0 or 1) is returned. Does nothing when the options ask nothing.
  // changes: what the options changed in the motor, for the report and
  // JSON; a described motor adds its name and its datasheet check to both.
  int deliver(Console& console, const MotorState& motor,
              const std::vector<std::string>& changes = {},
              const DescribedRun* described = nullptr);

  // Writes the text (when there is one) to standard output and the texts
  // of the files asked for, each made only when its file is: 0, or 1 with
  // the bell and one line for each that could not be written.
  int write(Console& console, const std::string& text, const std::function<std::string()>& csv,
            const std::function<std::string()>& json);

 private:
  bool write_file(Console& console, const std::optional<std::string>& name,
                  std::optional<OutputFile>& file, const char* kind, const std::string& text);
  bool write_out(Console& console, const std::string& text);
  // The point of one --at, or nullopt after the bell line that says why not.
  std::optional<SizedPoint> point_for(Console& console, const MotorState& motor,
                                      const LoadRequest& request) const;

  StandardOutput standard_output_;
  Options options_;
  // Open from open() to the end of deliver(); a file reset unwritten is
  // abandoned, and its target stays as it was.
  std::optional<OutputFile> csv_;
  std::optional<OutputFile> json_;
};

}  // namespace pmdc
