#pragma once
// One reading of a section file (or of the headline file, which is read as one): its lines, and
// the articles in it as the reader sees them. The article list shows their titles, the article
// window one article's text, and find looks through both; the file is read once for all of them,
// and again only when it has changed since (FileChanged).
//
// The rules:
// - a title is a title-shaped line (IsArticleTitleLine) that follows a blank line since the title
//   before it (or the start of the file): the title scan state starts afresh with each reading;
// - an article's text is the run of lines after the first line of the file equal to its title,
//   up to the first blank line or the end of the file; so two articles of one title show the
//   text of the first, and a title that is no line of the file has no text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"

namespace newskit::news {

// Whether a line has the shape of an article title: a first character above code 32, ":" last
// once trailing spaces are gone, and not "24-HOUR" at its start.
bool IsArticleTitleLine(std::string_view line);

struct Article {
  std::size_t titleLine = 0;  // the line (from 0) of the title as the list found it
  std::size_t textBegin = 0;  // the lines [textBegin, textEnd) are its text
  std::size_t textEnd = 0;
};

class SectionFile {
 public:
  // Reads the file of the current directory (the work directory) by its name, in any letter case;
  // a file that cannot be opened or read reads as one without lines.
  static SectionFile Read(std::string_view fileName);
  // The same over lines already read, for what holds a file's bytes in memory.
  static SectionFile FromLines(std::vector<std::string> lines);
  // The same over a file's bytes held in memory (a file of an archive), cut into lines as a file
  // read by its name is; the reading keeps the bytes, line ends and all, rather than a copy.
  static SectionFile FromBytes(std::string bytes);
  // The same over bytes the reading does not own: it keeps no copy, its lines and Bytes() point
  // into them, so the caller keeps them in place and unchanged for as long as the reading, or any
  // copy of it, is used. For a search that reads each file of an archive once, from the buffer
  // the archive's files were inflated into.
  static SectionFile OverBytes(std::string_view bytes);

  std::size_t LineCount() const { return lines_.size(); }
  std::string_view Line(std::size_t index) const {
    return std::string_view(Bytes().data() + lines_[index].offset, lines_[index].length);
  }
  // The bytes every line is a part of, in line order (with or without what ended the lines), for
  // looking through the whole file at once.
  std::string_view Bytes() const { return borrowed_ ? *borrowed_ : std::string_view(bytes_); }
  const std::vector<Article>& Articles() const { return articles_; }

  // The name the file was read by; "" for a reading of lines or bytes.
  const std::string& FileName() const { return fileName_; }
  // Whether the file at that name is not the one read, or has been written since (its stamp, or
  // its being there at all, differs); never for a reading of lines or bytes.
  bool FileChanged() const;

  std::string_view Title(const Article& article) const { return Line(article.titleLine); }
  // Every title in file order, as the article list shows them.
  std::vector<std::string> Titles() const;
  std::vector<std::string> Text(const Article& article) const;
  // The text under the first line equal to `titleLine`; none when no line is.
  std::vector<std::string> TextUnder(std::string_view titleLine) const;

 private:
  struct Span {
    std::size_t offset;
    std::size_t length;
  };
  void AddLine(std::string_view line);
  // Cuts Bytes() into lines and finds the articles.
  void CutBytes();
  class TitleScan;
  // Finds the titles and their texts once every line is in.
  void FindArticles();
  std::vector<std::string> Lines(std::size_t begin, std::size_t end) const;
  // The end of the text that starts at `begin`: the first blank line at or after it, or the end.
  std::size_t TextEndFrom(std::size_t begin) const;

  std::string fileName_;
  std::optional<dos::FileStamp> stamp_;  // of the file as it was read; none when none was there
  // The bytes the lines are offsets into: the reading's own, or those it was given to read
  // over. Offsets rather than pointers, so that a reading copied or moved (its own short bytes
  // move with the string) keeps its lines in its own bytes.
  std::string bytes_;
  std::optional<std::string_view> borrowed_;
  std::vector<Span> lines_;
  std::vector<Article> articles_;
};

}  // namespace newskit::news
