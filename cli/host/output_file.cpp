// The file written whole: what every OS's file does alike (committing one
// file, the message of files committed together that fail); the making,
// writing and putting in place are each OS's (output_file_posix.cpp,
// output_file_win32.cpp).
#include "cli/host/output_file.h"

#include <stdexcept>

#include "cli/host/signals.h"

namespace orv::cli {
namespace {

// "; b.md is not written either", "; b.md and c.csv are not written
// either", or nothing: the rest of a message that names a file not written.
std::string NotWrittenEither(const std::vector<std::string>& targets) {
  if (targets.empty()) return "";
  std::string list = targets.back();
  if (targets.size() > 1) {
    list = targets[0];
    for (size_t i = 1; i + 1 < targets.size(); ++i) list += ", " + targets[i];
    list += " and " + targets.back();
  }
  return "; " + list + (targets.size() == 1 ? " is" : " are") + " not written either";
}

}  // namespace

PendingFile::~PendingFile() { Discard(); }

void PendingFile::Discard() {
  if (descriptor_ >= 0) Close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) {
    const StopSignalsHeld held;
    Remove(temporary_);
    Untrack();
  }
}

void PendingFile::Commit(const std::string& bytes) {
  int error = Write(bytes);
  if (error == 0) {
    const StopSignalsHeld held;
    error = PutInPlace();
  }
  if (error != 0) {
    Discard();
    throw std::runtime_error("cannot write " + target_ + ": " + Reason(error));
  }
}

void PendingFile::Untrack() {
  UntrackPendingFile(slot_);
  slot_ = -1;
  temporary_.clear();
}

void PendingFile::WriteTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (const int error = files[i].first->Write(*files[i].second)) FailTogether(files, i, error, true);
  }
}

void PendingFile::FailTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files, size_t failed,
                               int error, bool writing) {
  // Every other file is named but for those already written themselves (a
  // device, a descriptor), which cannot be taken back.
  std::vector<std::string> notWritten;
  for (size_t j = 0; j < files.size(); ++j) {
    const PendingFile& other = *files[j].first;
    if (j != failed && !(other.direct_ && (!writing || j < failed))) notWritten.push_back(other.target_);
  }
  for (const auto& [other, ignored] : files) other->Discard();
  throw std::runtime_error("cannot write " + files[failed].first->target_ + ": " + Reason(error) +
                           NotWrittenEither(notWritten));
}

void PendingFile::RemoveSecondName(std::string& kept, int& slot) {
  if (kept.empty()) return;
  Remove(kept);
  UntrackPendingFile(slot);
  slot = -1;
  kept.clear();
}

void CommitTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files) {
  PendingFile::WriteTogether(files);
  // No signal between the renames and the removal of the earlier files' second names.
  const StopSignalsHeld held;
  // Each earlier file kept under a second name until every new one is in place.
  std::vector<std::string> kept(files.size());
  std::vector<int> keptSlots(files.size(), -1);
  for (size_t i = 0; i < files.size(); ++i) {
    PendingFile& file = *files[i].first;
    if (file.direct_) continue;  // written itself
    int error = file.KeepEarlier(kept[i], keptSlots[i]);
    if (error == 0 && (error = file.PutInPlace()) != 0) PendingFile::RemoveSecondName(kept[i], keptSlots[i]);
    if (error != 0) {
      // The earlier targets return, or their names are free again.
      for (size_t j = i; j-- > 0;) {
        PendingFile& back = *files[j].first;
        if (!back.direct_) back.TakeBack(kept[j], keptSlots[j]);  // a device's bytes cannot be taken back
      }
      PendingFile::FailTogether(files, i, error, false);
    }
  }
  for (size_t i = 0; i < files.size(); ++i) PendingFile::RemoveSecondName(kept[i], keptSlots[i]);
}

}  // namespace orv::cli
