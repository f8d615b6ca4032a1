/*
 * Moves text between a plain text box and a TextBuffer, through UTF-8 bytes with line feeds.
 * Loading and saving go through the same buffer, so line handling is left to it and not to the
 * widget.
 */
#include "ui/text_box.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "app/text_file.h"

namespace quellon {

TextBuffer BoxLines(const QPlainTextEdit* box) {
  // The raw text keeps every character as typed (no-break spaces stay); blocks are separated
  // by the paragraph separator.
  QString text = box->document()->toRawText();
  // Qt's raw text marks block ends with U+2029, which the buffer would otherwise receive as an
  // ordinary character.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  const QByteArray utf8 = text.toUtf8();
  TextBuffer lines;
  lines.SetFromFileBytes(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  return lines;
}

void SetBoxLines(QPlainTextEdit* box, const TextBuffer& lines) {
  std::string text;
  for (int i = 0; i < lines.LineCount(); ++i) {
    if (i > 0) text += '\n';
    text += lines.Line(i);
  }
  // Breaks are written between lines only, so a final one has to be added back here or it would be
  // lost on the next save.
  if (lines.EndsWithBreak()) text += '\n';
  box->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void LoadBox(QPlainTextEdit* box, const std::string& fileName) {
  TextBuffer lines;
  lines.SetFromFileBytes(ReadDataFileBytes(fileName));
  SetBoxLines(box, lines);
}

void SaveBox(const QPlainTextEdit* box, const std::string& fileName) {
  SaveFileBytes(fileName, BoxLines(box).FileBytes());
}

void CaretToStart(QPlainTextEdit* box) {
  QTextCursor cursor = box->textCursor();
  cursor.movePosition(QTextCursor::Start);
  box->setTextCursor(cursor);
  box->ensureCursorVisible();
}

}  // namespace quellon
