#include "app/data_file_input.h"

#include "formats/data_file.h"
#include "host/files/input_file.h"

namespace pmdc {
namespace {

class InputBytes final : public ByteSource {
 public:
  explicit InputBytes(InputFile& file) : file_(file) {}
  int peek() override { return file_.peek(); }
  int get() override { return file_.get(); }

 private:
  InputFile& file_;
};

}  // namespace

DataFile::DataFile() = default;
DataFile::~DataFile() = default;
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;

bool DataFile::open(const std::string& path) {
  auto file = std::make_unique<InputFile>();
  if (!file->open(path, MAX_DATA_FILE_BYTES)) return false;
  file_ = std::move(file);
  return true;
}

void DataFile::close() {
  file_.reset();
}

bool DataFile::is_open() const {
  return file_ != nullptr;
}

bool DataFile::at_end() {
  if (!file_) return true;
  InputBytes bytes(*file_);
  return at_data_end(bytes);
}

std::string DataFile::read_line() {
  if (!file_) return {};
  InputBytes bytes(*file_);
  return read_data_line(bytes);
}

}  // namespace pmdc
