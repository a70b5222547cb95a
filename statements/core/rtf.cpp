#include "statements/core/rtf.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <map>
#include <memory>

namespace sora {

namespace {

// The document code page until \ansicpg names another.
constexpr int kDefaultCodepage = 932;

// The converter name of a Windows code page.
const char* CodecName(int codepage) {
    // A code page without an entry gives nullptr, and Decoders then uses Shift_JIS.
    switch (codepage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 874:
        return "windows-874";
    case 65001:
        return "UTF-8";
    case 1252:
        return "windows-1252";
    default:
        return nullptr;
    }
}

// The code page of a font's character set; 0 when the document's code page applies.
int CharsetCodepage(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0;
    }
}

// Whether the bytes of a double-byte code page end in a lead byte whose trail byte is missing.
bool EndsInLeadByte(int codepage, const QByteArray& bytes) {
    // Walks from the start, taking a lead byte and its follower as one step; if the last step
    // passes the end, a trail byte is missing. For 932, the bytes 0x41 0x82 step to 1 and then 3,
    // past size 2, so the result is true. Other code pages always give false.
    auto lead = [codepage](uchar b) {
        if (codepage == 932)
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (codepage == 936 || codepage == 949 || codepage == 950)
            return b >= 0x81 && b <= 0xFE;
        return false;
    };
    qsizetype i = 0;
    while (i < bytes.size())
        i += lead(uchar(bytes[i])) ? 2 : 1;
    return i > bytes.size();
}

// Decoders by code page, each used for one run of bytes at a time.
class Decoders {
public:
    // One decoder is created per code page and reset before each run, so no state carries from one
    // run into the next.
    QString decode(int codepage, const QByteArray& bytes) {
        auto it = decoders_.find(codepage);
        if (it == decoders_.end()) {
            const char* name = CodecName(codepage);
            // stateless: a character cut at the end of the bytes becomes U+FFFD
            const auto flags = QStringConverter::Flag::Stateless;
            // An unknown code page or a converter that fails to open falls back to Shift_JIS.
            auto dec = std::make_unique<QStringDecoder>(name ? name : "Shift_JIS", flags);
            if (!dec->isValid())
                dec = std::make_unique<QStringDecoder>("Shift_JIS", flags);
            it = decoders_.emplace(codepage, std::move(dec)).first;
        }
        QStringDecoder& dec = *it->second;
        dec.resetState();
        // A lead byte without its trail byte at the end becomes U+FFFD.
        if (EndsInLeadByte(codepage, bytes))
            return dec.decode(bytes.chopped(1)) + QChar(QChar::ReplacementCharacter);
        return dec.decode(bytes);
    }

private:
    // Owned by this object; a Reader holds one for the whole document, so each code page's
    // converter is built once per read.
    std::map<int, std::unique_ptr<QStringDecoder>> decoders_;
};

// Destinations whose groups hold no text of the document.
const QSet<QByteArray>& SkippedDestinations() {
    // A group whose first control word is one of these has its whole content ignored, nested
    // groups included, because each '{' pushes a copy of the current state and so inherits Skip.
    static const QSet<QByteArray> set = {"stylesheet",
                                         "info",
                                         "pict",
                                         "object",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "footnote",
                                         "annotation",
                                         "listtable",
                                         "listoverridetable",
                                         "revtbl",
                                         "rsidtbl",
                                         "xmlnstbl",
                                         "themedata",
                                         "colorschememapping",
                                         "latentstyles",
                                         "datastore",
                                         "filetbl",
                                         "fldinst",
                                         "generator",
                                         "nonshppict",
                                         "private",
                                         "template",
                                         "shpinst",
                                         "mmathPr",
                                         "pgdsctbl",
                                         "bkmkstart",
                                         "bkmkend",
                                         "pn",
                                         "pnseclvl",
                                         "listtext",
                                         "author",
                                         "operator",
                                         "title",
                                         "subject",
                                         "keywords",
                                         "comment",
                                         "doccomm",
                                         "company",
                                         "category"};
    return set;
}

// Character formatting that runOf turns into a RichRun. Font −1 resolves to the \deff font, and
// colour indexes the colour table, with 0 as its first entry. Equality decides when buffered bytes
// must be flushed.
struct CharFormat {
    int font = -1; // -1: the default font
    // 24 half-points, which is also restored by \fs without a positive parameter.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
    bool operator==(const CharFormat&) const = default;
};

// Where the current group's content goes: the document, the font table, the colour table or
// nowhere.
enum class Dest { Text, FontTable, ColourTable, Skip };

struct GroupState {
    Dest dest = Dest::Text;
    CharFormat fmt;
    RichAlign align = RichAlign::Left;
    int uc = 1;
};

struct FontDef {
    QString name;
    int charset = -1;
};

// A single-use parser: read makes one pass over in_, and the fields hold the position, the tables,
// the buffered bytes and the paragraph being built.
class Reader {
public:
    explicit Reader(const QByteArray& in) : in_(in) {}

    RichText read() {
        // Depth 1 is the outermost group; its closing brace ends the document, and anything after
        // it is not read.
        int depth = 0;
        bool groupStart = false; // the next control word is the first of its group
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                flushBytes();
                skip_ = 0;
                stack_.append(cur_);
                ++depth;
                groupStart = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                flushBytes();
                skip_ = 0;
                endGroup();
                // A '}' with an empty stack also stops reading.
                if (stack_.isEmpty() || depth == 1)
                    break; // the end of the document
                cur_ = stack_.takeLast();
                --depth;
                groupStart = false;
                continue;
            }
            if (c == '\\') {
                controlSequence(groupStart);
                groupStart = false;
                continue;
            }
            ++pos_;
            groupStart = false;
            // Raw line breaks and NUL carry no text; paragraphs come only from \par and the other
            // paragraph marks.
            if (c == '\r' || c == '\n' || c == '\0')
                continue;
            if (c == '\t') {
                if (!skipOne())
                    text(QStringLiteral("\t"));
                continue;
            }
            byte(c);
        }
        // Leftover bytes are decoded, and a last paragraph is added only when it holds runs, so a
        // trailing \par adds no empty paragraph.
        flushBytes();
        endParagraph(false);
        return doc_;
    }

private:
    // Consumes one fallback character of a \uN; true when the character is to be dropped.
    bool skipOne() {
        if (skip_ <= 0)
            return false;
        --skip_;
        return true;
    }

    void controlSequence(bool groupStart) {
        ++pos_; // the backslash
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        // A control word is letters, then an optional signed integer and an optional single space
        // delimiter; "\fs28 x" gives word fs and parameter 28, and leaves x as text.
        if (isLetter(c)) {
            const int start = pos_;
            while (pos_ < in_.size() && isLetter(in_[pos_]))
                ++pos_;
            const QByteArray word = in_.mid(start, pos_ - start);
            bool hasParam = false;
            int param = 0;
            if (pos_ < in_.size() && (in_[pos_] == '-' || isDigit(in_[pos_]))) {
                const int pstart = pos_;
                if (in_[pos_] == '-')
                    ++pos_;
                while (pos_ < in_.size() && isDigit(in_[pos_]))
                    ++pos_;
                bool ok = false;
                // A lone '-' or a number that toInt cannot read leaves the word without a
                // parameter.
                param = in_.mid(pstart, pos_ - pstart).toInt(&ok);
                hasParam = ok;
            }
            if (pos_ < in_.size() && in_[pos_] == ' ')
                ++pos_; // the delimiter
            controlWord(word, hasParam, param, groupStart);
            return;
        }
        ++pos_;
        switch (c) {
        // \'hh yields one raw byte, buffered like literal text, so a double-byte character can
        // span two escapes. A malformed escape is dropped and the characters after it are read as
        // text.
        case '\'': {
            const QByteArray hex = in_.mid(pos_, 2);
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2) {
                pos_ += 2;
                byte(char(v));
            }
            return;
        }
        // \* marks an ignorable destination, and the group is skipped only when \* comes first in
        // it.
        case '*':
            if (groupStart)
                cur_.dest = Dest::Skip;
            return;
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslash are literal text bytes.
            byte(c);
            return;
        case '~':
            if (!skipOne())
                text(QString(QChar(0x00A0)));
            return;
        case '_':
            if (!skipOne())
                text(QStringLiteral("-"));
            return;
        // A backslash before a raw line break acts as a paragraph mark.
        case '\r':
        case '\n':
            skip_ = 0;
            paragraphMark();
            return;
        default:
            skipOne(); // \- (optional hyphen), \| and other symbols: nothing to show
            return;
        }
    }

    void controlWord(const QByteArray& w, bool hasParam, int param, bool groupStart) {
        // Destinations.
        if (groupStart || cur_.dest == Dest::Skip) {
            if (cur_.dest == Dest::Skip)
                return;
            if (w == "fonttbl") {
                cur_.dest = Dest::FontTable;
                return;
            }
            if (w == "colortbl") {
                cur_.dest = Dest::ColourTable;
                // The flag is reset so that an entry without colour words records −1.
                colourSet_ = false;
                return;
            }
            if (SkippedDestinations().contains(w)) {
                cur_.dest = Dest::Skip;
                return;
            }
        }
        if (cur_.dest == Dest::FontTable) {
            fontTableWord(w, hasParam, param);
            return;
        }
        if (cur_.dest == Dest::ColourTable) {
            if (w == "red")
                red_ = param, colourSet_ = true;
            else if (w == "green")
                green_ = param, colourSet_ = true;
            else if (w == "blue")
                blue_ = param, colourSet_ = true;
            return;
        }
        // Document text.
        if (w == "par" || w == "sect" || w == "page" || w == "row") {
            skip_ = 0;
            paragraphMark();
            return;
        }
        if (w == "line") {
            skip_ = 0;
            text(QString(QChar::LineSeparator));
            return;
        }
        if (w == "bin") {
            // \binN steps over N raw bytes so binary data is not parsed; a negative N steps over
            // nothing.
            pos_ += std::max(param, 0); // binary data of a picture or object
            return;
        }
        if (w == "u" && hasParam) {
            if (skipOne())
                return;
            const char16_t unit = char16_t(param < 0 ? param + 65536 : param);
            text(QString(QChar(unit)));
            skip_ = cur_.uc;
            return;
        }
        // Any other control word also counts as one fallback character.
        if (skipOne())
            return;
        CharFormat& f = cur_.fmt;
        // A toggle is on without a parameter or with a nonzero one, so \b0 turns bold off.
        const bool on = !hasParam || param != 0;
        if (w == "rtf" || w == "ansi") {
        } else if (w == "ansicpg") {
            if (hasParam)
                codepage_ = param;
        } else if (w == "deff") {
            deff_ = param;
        } else if (w == "uc") {
            cur_.uc = std::max(param, 0);
        } else if (w == "pard") {
            // \pard resets only alignment, the one paragraph property tracked; justified and
            // distributed alignment map to Left.
            cur_.align = RichAlign::Left;
        } else if (w == "ql" || w == "qj" || w == "qd" || w == "qk" || w == "qt") {
            cur_.align = RichAlign::Left;
        } else if (w == "qc") {
            cur_.align = RichAlign::Center;
        } else if (w == "qr") {
            cur_.align = RichAlign::Right;
        } else if (w == "plain") {
            // \plain restores every character property, including font −1, which resolves to the
            // \deff font.
            f = CharFormat{};
        } else if (w == "b") {
            f.bold = on;
        } else if (w == "i") {
            f.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" ||
                   w == "uldashd" || w == "uldashdd" || w == "ulth" || w == "ulwave" ||
                   w == "ulhair" || w == "ulthd" || w == "ulthdash") {
            f.underline = on;
        } else if (w == "ulnone") {
            f.underline = false;
        } else if (w == "fs") {
            // \fs0, a negative \fs or \fs without a parameter gives back 24.
            f.halfPoints = hasParam && param > 0 ? param : 24;
        } else if (w == "f") {
            f.font = param;
        } else if (w == "cf") {
            f.colour = param;
        } else if (w == "tab") {
            text(QStringLiteral("\t"));
        } else if (w == "emdash") {
            text(QString(QChar(0x2014)));
        } else if (w == "endash") {
            text(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            text(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            text(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            text(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            text(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            text(QString(QChar(0x201D)));
        } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
            text(QStringLiteral(" "));
        }
        // any other control word is skipped
    }

    void fontTableWord(const QByteArray& w, bool hasParam, int param) {
        if (w == "f" && hasParam) {
            commitFont();
            fontIndex_ = param;
            fontCharset_ = -1;
        } else if (w == "fcharset") {
            fontCharset_ = param;
        } else if (w == "u" && hasParam) {
            fontName_ += decoders_.decode(fontCodepage(), fontBytes_);
            fontBytes_.clear();
            fontName_ += QChar(char16_t(param < 0 ? param + 65536 : param));
            skip_ = cur_.uc;
        }
    }

    int fontCodepage() const {
        // Charset 128 gives 932; a charset without its own code page uses the document code page.
        const int cp = CharsetCodepage(fontCharset_);
        return cp ? cp : codepage_;
    }

    void commitFont() {
        if (fontIndex_ < 0)
            return;
        QString name = fontName_ + decoders_.decode(fontCodepage(), fontBytes_);
        name = name.trimmed();
        // An empty name does not overwrite an existing entry of the same index, but still creates
        // one when the index is new.
        if (!name.isEmpty() || !fonts_.contains(fontIndex_))
            fonts_[fontIndex_] = FontDef{name, fontCharset_};
        fontIndex_ = -1;
        fontName_.clear();
        fontBytes_.clear();
    }

    void endGroup() {
        // Closing a font-table group commits an entry that had no terminating ';'.
        if (cur_.dest == Dest::FontTable)
            commitFont();
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A byte of text (or of a table entry).
    void byte(char c) {
        switch (cur_.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            // Font-name bytes still count against pending fallbacks, except ';', which always ends
            // the entry.
            if (c != ';' && skipOne())
                return;
            if (c == ';')
                commitFont();
            else if (fontIndex_ >= 0)
                fontBytes_.append(c);
            return;
        case Dest::ColourTable:
            if (c == ';') {
                // Each ';' records one colour as 0xRRGGBB; red 255, green 128 and blue 0 give
                // 0xFF8000. An entry without colour words records −1, so \cf indexes count a
                // leading empty entry.
                colours_.append(colourSet_ ? (red_ << 16 | green_ << 8 | blue_) : -1);
                red_ = green_ = blue_ = 0;
                colourSet_ = false;
            }
            return;
        case Dest::Text:
            break;
        }
        if (skipOne())
            return;
        // Buffered bytes share one format; a format change flushes them first so each piece is
        // decoded with its own font's code page.
        if (!pending_.isEmpty() && !(pendingFmt_ == cur_.fmt))
            flushBytes();
        pendingFmt_ = cur_.fmt;
        pending_.append(c);
    }

    int codepageOf(const CharFormat& f) const {
        // The charset of the run's font, or of the \deff font when the run names none, decides the
        // code page, with the document code page as fallback.
        const auto it = fonts_.constFind(fontOf(f));
        if (it != fonts_.constEnd()) {
            const int cp = CharsetCodepage(it->charset);
            if (cp)
                return cp;
        }
        return codepage_;
    }

    int fontOf(const CharFormat& f) const { return f.font < 0 ? deff_ : f.font; }

    void flushBytes() {
        if (pending_.isEmpty())
            return;
        const QByteArray bytes = pending_;
        pending_.clear();
        append(pendingFmt_, decoders_.decode(codepageOf(pendingFmt_), bytes));
    }

    // Decoded text in the current format.
    void text(const QString& s) {
        if (cur_.dest != Dest::Text)
            return;
        flushBytes();
        append(cur_.fmt, s);
    }

    RichRun runOf(const CharFormat& f) const {
        RichRun r;
        // The face comes from the run's font, then from the default font, then kRichDefaultFace; a
        // colour index outside the table gives −1.
        const auto it = fonts_.constFind(fontOf(f));
        if (it != fonts_.constEnd() && !it->name.isEmpty())
            r.face = it->name;
        else if (fonts_.contains(deff_) && !fonts_.value(deff_).name.isEmpty())
            r.face = fonts_.value(deff_).name;
        else
            r.face = kRichDefaultFace;
        r.halfPoints = f.halfPoints;
        r.bold = f.bold;
        r.italic = f.italic;
        r.underline = f.underline;
        r.colour = f.colour >= 0 && f.colour < colours_.size() ? colours_[f.colour] : -1;
        return r;
    }

    void append(const CharFormat& f, const QString& s) {
        if (s.isEmpty())
            return;
        RichRun r = runOf(f);
        // Text in the same style as the last run extends that run instead of adding a new one.
        if (!para_.runs.isEmpty() && para_.runs.last().sameStyle(r)) {
            para_.runs.last().text += s;
            return;
        }
        r.text = s;
        para_.runs.append(r);
    }

    void paragraphMark() {
        // Paragraph marks inside table or skipped destinations are ignored.
        if (cur_.dest != Dest::Text)
            return;
        flushBytes();
        endParagraph(true);
    }

    // Ends the paragraph; at the end of the document only when it holds text.
    void endParagraph(bool mark) {
        if (!mark && para_.runs.isEmpty())
            return;
        if (para_.runs.isEmpty())
            para_.runs.append(runOf(cur_.fmt)); // an empty line in the style of its mark
        // Alignment is read at the mark, so the last alignment word before \par applies to the
        // whole paragraph.
        para_.align = cur_.align;
        MergeRuns(para_);
        doc_.paragraphs.append(para_);
        para_ = RichParagraph{};
    }

    const QByteArray& in_;
    int pos_ = 0;
    GroupState cur_;
    QVector<GroupState> stack_;
    int skip_ = 0;
    int codepage_ = kDefaultCodepage;
    // Index of the font used when no \f is in force, set by \deff.
    int deff_ = 0;
    Decoders decoders_;

    QMap<int, FontDef> fonts_;
    int fontIndex_ = -1;
    int fontCharset_ = -1;
    QString fontName_;
    QByteArray fontBytes_;

    QVector<int> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourSet_ = false;

    QByteArray pending_;
    CharFormat pendingFmt_;
    RichParagraph para_;
    RichText doc_;
};

// Writes text with the escapes of the rich-edit control.
class Escaper {
public:
    // One Shift_JIS encoder and decoder per writer are reused for every character.
    Escaper() : encoder_("Shift_JIS"), decoder_("Shift_JIS") {}

    void put(QByteArray& out, const QString& s) {
        for (int i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            const char16_t u = c.unicode();
            // Backslash and braces are escaped, tab and line separator become control words, and
            // printable ASCII is written as is.
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (c == QChar::LineSeparator) {
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x7F) {
                out += char(u);
            } else if (u < 0x20) {
                // control characters have no place in the text
            } else {
                const bool pair =
                    c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
                const QString one = pair ? s.mid(i, 2) : QString(c);
                const QByteArray bytes = pair ? QByteArray() : cp932(one);
                if (!bytes.isEmpty()) {
                    for (char b : bytes)
                        out += QByteArray("\\'") +
                               QByteArray::number(uchar(b), 16).rightJustified(2, '0');
                } else {
                    for (QChar unit : one)
                        out += "\\u" + QByteArray::number(qint16(unit.unicode())) + '?';
                }
                if (pair)
                    ++i;
            }
        }
    }

    // The Shift-JIS bytes of one character when they read back as the same character.
    QByteArray cp932(const QString& one) {
        // Results are cached per character, empty ones included, so each distinct character is
        // converted once.
        const auto it = cache_.constFind(one);
        if (it != cache_.constEnd())
            return *it;
        encoder_.resetState();
        QByteArray bytes = encoder_.encode(one);
        if (encoder_.hasError() || bytes.isEmpty()) {
            bytes.clear();
        } else {
            decoder_.resetState();
            const QString back = decoder_.decode(bytes);
            if (decoder_.hasError() || back != one)
                bytes.clear();
        }
        cache_.insert(one, bytes);
        return bytes;
    }

private:
    QStringEncoder encoder_;
    QStringDecoder decoder_;
    QHash<QString, QByteArray> cache_;
};

} // namespace

bool LooksLikeRtf(const QByteArray& bytes) {
    // Leading spaces, tabs and line breaks are skipped, and input shorter than the prefix gives
    // false.
    int i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

RichText ReadRtf(const QByteArray& rtf) {
    if (!LooksLikeRtf(rtf)) {
        // Empty input gives an empty document; other bytes that are not RTF are read as code page
        // 932 plain text.
        if (rtf.isEmpty())
            return {};
        Decoders d;
        return RichTextFromPlain(d.decode(932, rtf));
    }
    return Reader(rtf).read();
}

QByteArray WriteRtf(const RichText& doc) {
    Escaper esc;
    // Fonts and colours in the order of first use.
    QStringList faces;
    QVector<int> colours;
    // Each distinct face gets the position of its first use, which is the \fN number written in
    // the body. Colour numbers start at 1 because the table begins with an empty entry: runs
    // coloured 0xFF0000 and then 0x0000FF write \cf1 and \cf2.
    for (const RichParagraph& p : doc.paragraphs)
        for (const RichRun& r : p.runs) {
            const QString face = r.face.isEmpty() ? kRichDefaultFace : r.face;
            if (!faces.contains(face))
                faces.append(face);
            if (r.colour >= 0 && !colours.contains(r.colour))
                colours.append(r.colour);
        }
    // A document without runs still declares one font, so \deff0 names an entry.
    if (faces.isEmpty())
        faces.append(kRichDefaultFace);

    QByteArray out = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl";
    for (int i = 0; i < faces.size(); ++i) {
        // Every font is declared with charset 128, so the reader decodes hex escapes of any face
        // as code page 932, which is what Escaper writes.
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset128 ";
        esc.put(out, faces[i]);
        out += ";}";
    }
    out += "}\r\n";
    if (!colours.isEmpty()) {
        out += "{\\colortbl ;";
        for (int c : colours)
            out += "\\red" + QByteArray::number((c >> 16) & 0xFF) + "\\green" +
                   QByteArray::number((c >> 8) & 0xFF) + "\\blue" + QByteArray::number(c & 0xFF) +
                   ';';
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1\\pard\\lang1041";

    // The body starts left-aligned after \pard, so \pard is written again only when a paragraph's
    // alignment differs from the one before it.
    RichAlign align = RichAlign::Left;
    // The formatting in force; nothing is in force before the first run.
    bool first = true;
    RichRun cur;
    for (const RichParagraph& p : doc.paragraphs) {
        if (p.align != align) {
            out += "\\pard";
            if (p.align == RichAlign::Center)
                out += "\\qc";
            else if (p.align == RichAlign::Right)
                out += "\\qr";
            out += ' ';
            align = p.align;
        }
        for (const RichRun& r : p.runs) {
            QByteArray words;
            const QString face = r.face.isEmpty() ? kRichDefaultFace : r.face;
            const QString curFace = cur.face.isEmpty() ? kRichDefaultFace : cur.face;
            // On the first run, font and size are always written and the toggles only when they
            // are on; later runs write only what changed, so going from bold to plain writes \b0.
            if (first || face != curFace)
                words += "\\f" + QByteArray::number(faces.indexOf(face));
            if (first || r.halfPoints != cur.halfPoints)
                words += "\\fs" + QByteArray::number(r.halfPoints);
            if (first ? r.bold : r.bold != cur.bold)
                words += r.bold ? "\\b" : "\\b0";
            if (first ? r.italic : r.italic != cur.italic)
                words += r.italic ? "\\i" : "\\i0";
            if (first ? r.underline : r.underline != cur.underline)
                words += r.underline ? "\\ul" : "\\ulnone";
            // A negative colour writes \cf0, the empty first table entry.
            if (first ? r.colour >= 0 : r.colour != cur.colour)
                words +=
                    "\\cf" + QByteArray::number(r.colour < 0 ? 0 : colours.indexOf(r.colour) + 1);
            if (!words.isEmpty()) {
                out += words;
                out += ' ';
            }
            first = false;
            cur = r;
            esc.put(out, r.text);
        }
        // Every paragraph ends with \par. The reader closes one paragraph per \par and adds no
        // trailing empty one, so the paragraph count matches on reading back.
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace sora
