/*
 * Puts the host's messages on a stream and its data and results in real files, while EndProcess
 * throws so that the stack unwinds before the program ends.
 */
#include "app/headless_host.h"

#include "app/text_file.h"

namespace quellon {

void HeadlessHost::ShowMessage(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), messages_);
  std::fputc('\n', messages_);
  // Flushed at once, so messages appear while the run continues.
  std::fflush(messages_);
}

bool HeadlessHost::AskWarning(std::string_view text) {
  ShowMessage(text);
  return false;  // no operator: the run goes on without the explanation
}

void HeadlessHost::EndProcess(int exitCode) {
  throw ProcessExit{exitCode};
}

void HeadlessHost::LoadDataFile(const std::string& fileName) {
  SetDataBytes(ReadDataFileBytes(fileName));
}

void HeadlessHost::SaveResultsFile(const std::string& fileName) {
  SaveFileBytes(fileName, results_.FileBytes());
}

}  // namespace quellon
