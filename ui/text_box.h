// The data and result boxes as text buffers: their text moves to and from TextBuffer, which
// holds the line rules, so a box saves exactly the bytes the headless run saves.
#pragma once

#include <string>

#include "app/text_buffer.h"

class QPlainTextEdit;

namespace quellon {

// The box's text as lines (one final line break opens no line).
TextBuffer BoxLines(const QPlainTextEdit* box);
// Replaces the box's text by the lines.
void SetBoxLines(QPlainTextEdit* box, const TextBuffer& lines);
// Loads a file into the box, replacing its text; FileError when it cannot be read.
void LoadBox(QPlainTextEdit* box, const std::string& fileName);
// Saves the box's text to a file, replacing it atomically; FileError when it cannot be created.
void SaveBox(const QPlainTextEdit* box, const std::string& fileName);
// Puts the caret before the first character and scrolls the top into view.
void CaretToStart(QPlainTextEdit* box);

}  // namespace quellon
