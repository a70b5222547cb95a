/*
 * Builds the bytes of a complete mail: ComposeMail writes the top-level headers, then a text part
 * and, when there are attachments, a multipart/mixed body with one base64 part per attachment.
 * Text goes through EncodeIso2022Jp. It converts each non-ASCII character to Shift-JIS with Qt's
 * encoder, JisBytes turns that into two JIS X 0208 bytes, and runs of them are bracketed with
 * escape sequences. When any character fails, the caller falls back to UTF-8. Header values make
 * the same choice in EncodeHeaderText, and the utf8 flags passed down end up in
 * ComposedMail::utf8Parts.
 */
#include "online/core/mailmessage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringEncoder>

namespace sora {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
// These escapes switch an ISO-2022-JP stream to ASCII and to JIS X 0208. Every JIS run opens with
// the second and closes with the first.
const QByteArray kToAscii = QByteArrayLiteral("\x1b(B");
const QByteArray kToJis = QByteArrayLiteral("\x1b$B");

// Shift-JIS bytes of the characters whose Windows (CP932) form differs from their JIS X 0208
// form: the JIS forms are what an ISO-2022-JP reader gives back, so only they are carried.
std::optional<QByteArray> JisFormSjis(char32_t c) {
    switch (c) {
    case 0x301C:
        return QByteArray("\x81\x60", 2); // 〜 WAVE DASH
    case 0x2016:
        return QByteArray("\x81\x61", 2); // ‖ DOUBLE VERTICAL LINE
    case 0x2212:
        return QByteArray("\x81\x7C", 2); // − MINUS SIGN
    case 0x00A2:
        return QByteArray("\x81\x91", 2); // ¢
    case 0x00A3:
        return QByteArray("\x81\x92", 2); // £
    case 0x00AC:
        return QByteArray("\x81\xCA", 2); // ¬
    default:
        return std::nullopt;
    }
}

// JisBytes refuses these code points, so text holding them goes out in UTF-8 and the reader gets
// the same code points back rather than their JIS counterparts.
bool IsWindowsVariant(char32_t c) {
    // ～ ∥ － ￠ ￡ ￢: CP932 puts them where JIS X 0208 has 〜 ‖ − ¢ £ ¬.
    return c == 0xFF5E || c == 0x2225 || c == 0xFF0D || c == 0xFFE0 || c == 0xFFE1 || c == 0xFFE2;
}

// The two JIS X 0208 bytes (0x21..0x7E each) of a character, or nothing when JIS X 0208 does
// not hold it (the Windows extensions of CP932, half-width katakana, anything outside CP932).
std::optional<QByteArray> JisBytes(char32_t c, QStringEncoder& sjis) {
    if (IsWindowsVariant(c))
        return std::nullopt;
    QByteArray s;
    if (const std::optional<QByteArray> jisForm = JisFormSjis(c)) {
        s = *jisForm;
    } else {
        // The encoder is shared across calls, so its state is reset before each character. A
        // character it cannot encode sets hasError and yields nothing.
        sjis.resetState();
        s = sjis.encode(QString::fromUcs4(&c, 1));
        if (sjis.hasError())
            return std::nullopt;
    }
    // Only two-byte results can be JIS X 0208; ASCII and half-width katakana come out as one byte.
    if (s.size() != 2)
        return std::nullopt;
    const int s1 = static_cast<unsigned char>(s[0]);
    const int s2 = static_cast<unsigned char>(s[1]);
    // The lead byte must lie in 0x81..0x9F or 0xE0..0xEF and the trail byte in 0x40..0xFC. Other
    // pairs, including lead bytes above 0xEF, have no JIS X 0208 place.
    if (s1 < 0x81 || (s1 > 0x9F && s1 < 0xE0) || s1 > 0xEF || s2 < 0x40 || s2 > 0xFC)
        return std::nullopt;
    // Each lead byte covers two JIS rows: pair numbers the lead bytes from 0, and a trail byte
    // below 0x9F picks the odd row, 0x9F and up the even one. Example: 0x88 0x9F gives pair 7, row
    // 16, cell 1 and output 0x30 0x21; 0x82 0x40 gives pair 1, row 3, cell 1 and output 0x23 0x21.
    const int pair = s1 <= 0x9F ? s1 - 0x81 : s1 - 0xC1;
    int row = 0;
    int cell = 0;
    if (s2 >= 0x9F) {
        row = pair * 2 + 2;
        cell = s2 - 0x9E;
    } else {
        row = pair * 2 + 1;
        // Trail bytes from 0x80 up are shifted by one more because Shift-JIS skips 0x7F, so 0x7E
        // gives cell 63 and 0x80 gives cell 64.
        cell = s2 - (s2 >= 0x80 ? 0x40 : 0x3F);
    }
    // Rows 9 to 15 and 85 up are not JIS X 0208 (row 13 holds the NEC specials such as ①).
    if (!((row >= 1 && row <= 8) || (row >= 16 && row <= 84)))
        return std::nullopt;
    QByteArray out;
    // Row and cell, each 1..94, become bytes 0x21..0x7E by adding 0x20.
    out.append(static_cast<char>(row + 0x20));
    out.append(static_cast<char>(cell + 0x20));
    return out;
}

// Returns true for an empty string; tab, CR and LF count as not printable here.
bool IsPrintableAscii(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E)
            return false;
    return true;
}

// Breaks the base64 into lines of at most 76 characters, each ending in CR LF. For example, 100
// input bytes give 136 characters: one line of 76 and one of 60. Empty data gives empty output.
QByteArray Base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + kCrLf;
    return out;
}

// CR LF is folded first so it does not become two line ends. For example, "a\rb" becomes "a\nb\n"
// and then "a\r\nb\r\n", and an empty text becomes a single CR LF.
QString NormalisedText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t;
}

// Splitting at LF leaves each line's CR on it, so the 998 limit counts that CR. A longer line
// makes TextPart send the ISO-2022-JP bytes in base64 instead of 7 bit.
bool LinesFit(const QByteArray& body) {
    for (const QByteArray& line : body.split('\n'))
        if (line.size() > 998)
            return false;
    return true;
}

// Returns twice as many lowercase hex characters as bytes: 8 bytes give 16 characters.
QByteArray RandomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& b : raw)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

// The text part's headers and body: ISO-2022-JP in 7 bits when it can carry the text, else
// UTF-8 in base64.
QByteArray TextPart(const QString& text, bool* utf8) {
    // utf8 must point to a flag, since both branches write it. The headers end with their blank
    // line, so the result can follow other headers directly.
    const QString normal = NormalisedText(text);
    const std::optional<QByteArray> jis = EncodeIso2022Jp(normal);
    QByteArray out;
    if (jis) {
        *utf8 = false;
        out += "Content-Type: text/plain; charset=ISO-2022-JP\r\n";
        if (LinesFit(*jis)) {
            out += "Content-Transfer-Encoding: 7bit\r\n\r\n";
            out += *jis;
        } else {
            out += "Content-Transfer-Encoding: base64\r\n\r\n";
            out += Base64Lines(*jis);
        }
    } else {
        *utf8 = true;
        out += "Content-Type: text/plain; charset=UTF-8\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += Base64Lines(normal.toUtf8());
    }
    return out;
}

// A file name parameter: plain when it is simple ASCII, else RFC 2231 (UTF-8, percent-encoded,
// split into numbered sections when long).
QByteArray FileNameParameter(const char* param, const QString& name) {
    // A name goes plain only when it is printable ASCII of at most 60 characters with no quote or
    // backslash, which a quoted string would have to escape.
    bool simple = IsPrintableAscii(name) && name.size() <= 60;
    for (QChar ch : name)
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            simple = false;
    if (simple)
        return QByteArray(param) + "=\"" + name.toLatin1() + "\"";
    // The UTF-8 bytes are percent-encoded, keeping the listed characters besides those
    // toPercentEncoding leaves alone. The UTF-8'' prefix, with an empty language, sits only at the
    // front of section 0.
    const QByteArray encoded =
        QByteArrayLiteral("UTF-8''") + name.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
    QByteArray out;
    int section = 0;
    // Sections hold up to 60 bytes and are numbered from 0, each name with a *, even when one
    // section holds everything. A cut that would fall inside a %XX escape moves back before its %:
    // when the 60th byte is a %, the first section holds 59 bytes.
    for (qsizetype i = 0; i < encoded.size(); ++section) {
        qsizetype n = qMin<qsizetype>(60, encoded.size() - i);
        // never split a %XX escape
        if (i + n < encoded.size()) {
            if (encoded[i + n - 1] == '%')
                n -= 1;
            else if (n >= 2 && encoded[i + n - 2] == '%')
                n -= 2;
        }
        // Later sections go on folded continuation lines, after a semicolon.
        if (section > 0)
            out += ";\r\n ";
        out += QByteArray(param) + "*" + QByteArray::number(section) + "*=" + encoded.mid(i, n);
        i += n;
    }
    return out;
}

// Names ending in .cab, in any case, get the cabinet type; any other file goes as an octet stream.
// The name appears twice, as name and as filename, each folded onto its own line.
QByteArray AttachmentPart(const MailAttachment& a) {
    const QByteArray type = a.fileName.endsWith(QStringLiteral(".cab"), Qt::CaseInsensitive)
                                ? QByteArrayLiteral("application/vnd.ms-cab-compressed")
                                : QByteArrayLiteral("application/octet-stream");
    QByteArray out;
    out += "Content-Type: " + type + ";\r\n " + FileNameParameter("name", a.fileName) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment;\r\n " + FileNameParameter("filename", a.fileName) +
           "\r\n\r\n";
    out += Base64Lines(a.data);
    return out;
}

// utf8 must point to a flag; it is cleared first and set only through EncodeHeaderText. An empty
// name leaves just the address in angle brackets.
QByteArray Mailbox(const QString& name, const QString& address, bool* utf8) {
    *utf8 = false;
    if (name.isEmpty())
        return "<" + address.toUtf8() + ">";
    QByteArray phrase;
    // Short printable ASCII becomes a quoted string with backslashes and quotes escaped. Longer or
    // non-ASCII names become encoded words.
    if (IsPrintableAscii(name) && name.size() <= 60) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        phrase = "\"" + quoted.toLatin1() + "\"";
    } else {
        phrase = EncodeHeaderText(name, utf8);
    }
    return phrase + " <" + address.toUtf8() + ">";
}

} // namespace

std::optional<QByteArray> EncodeIso2022Jp(const QString& text) {
    QStringEncoder sjis("Shift_JIS");
    QByteArray out;
    // The loop walks code points, so characters outside the BMP are seen whole. jis tracks the
    // current mode so that an escape is written only when the mode changes. CR, LF and tab switch
    // back to ASCII, so no line ends inside a JIS run.
    bool jis = false;
    for (char32_t c : text.toUcs4()) {
        if (c == '\r' || c == '\n' || c == '\t' || (c >= 0x20 && c <= 0x7E)) {
            if (jis) {
                out += kToAscii;
                jis = false;
            }
            out.append(static_cast<char>(c));
            continue;
        }
        if (c < 0x80)
            return std::nullopt; // other control characters (ESC among them) are not text
        const std::optional<QByteArray> b = JisBytes(c, sjis);
        if (!b)
            return std::nullopt;
        if (!jis) {
            out += kToJis;
            jis = true;
        }
        out += *b;
    }
    // A text ending in JIS characters is closed with the ASCII escape. An empty text gives empty
    // bytes, not nothing.
    if (jis)
        out += kToAscii;
    return out;
}

QByteArray EncodeHeaderText(const QString& text, bool* utf8) {
    // utf8 may be null here; it is cleared first and set only on the UTF-8 path.
    if (utf8)
        *utf8 = false;
    // Printable ASCII of up to 70 characters stays as it is unless it holds "=?", which could be
    // read as the start of an encoded word. An empty text returns empty bytes.
    if (IsPrintableAscii(text) && text.size() <= 70 && !text.contains(QStringLiteral("=?")))
        return text.toLatin1();
    const QList<uint> chars = text.toUcs4();
    QList<QByteArray> words;
    // The whole text is tried once. When it passes, every run of its characters passes too, which
    // is why the results below are dereferenced without a check.
    if (EncodeIso2022Jp(text)) {
        // each word at most 75 characters: "=?ISO-2022-JP?B?" + 56 base64 characters + "?="
        qsizetype start = 0;
        // Greedy split: the run from start grows one character at a time while its own encoding,
        // escapes included, stays within 42 bytes, the most that fits in 56 base64 characters.
        // Each word is encoded by itself, so each starts and ends in ASCII and holds at least one
        // character.
        while (start < chars.size()) {
            qsizetype end = start + 1;
            QByteArray best = *EncodeIso2022Jp(
                QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + start, 1));
            while (end < chars.size()) {
                const QByteArray next = *EncodeIso2022Jp(QString::fromUcs4(
                    reinterpret_cast<const char32_t*>(chars.constData()) + start, end + 1 - start));
                if (next.size() > 42)
                    break;
                best = next;
                ++end;
            }
            words.append("=?ISO-2022-JP?B?" + best.toBase64() + "?=");
            start = end;
        }
    } else {
        if (utf8)
            *utf8 = true;
        // "=?UTF-8?B?" + 60 base64 characters + "?=", whole characters only
        QByteArray chunk;
        // Whole characters are added to a chunk of at most 45 UTF-8 bytes. For example, 20
        // three-byte characters give one word of 15 characters and one of 5.
        for (uint c : chars) {
            const char32_t ch = c;
            const QByteArray bytes = QString::fromUcs4(&ch, 1).toUtf8();
            if (chunk.size() + bytes.size() > 45) {
                words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
                chunk.clear();
            }
            chunk += bytes;
        }
        if (!chunk.isEmpty())
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    }
    return words.join("\r\n ");
}

// Day and month names come from the C locale, so they are English under any system locale. The UTC
// offset in minutes is split into hours and minutes: 540 gives +0900, -330 gives -0530 and -30
// gives -0030.
QByteArray MailDateText(const QDateTime& time) {
    const QLocale c = QLocale::c();
    const int offset = time.offsetFromUtc() / 60;
    const int abs = offset < 0 ? -offset : offset;
    return c.toString(time, QStringLiteral("ddd, d MMM yyyy hh:mm:ss")).toLatin1() +
           (offset < 0 ? " -" : " +") + QByteArray::number(abs / 60).rightJustified(2, '0') +
           QByteArray::number(abs % 60).rightJustified(2, '0');
}

ComposedMail ComposeMail(const MailMessage& mail, const QDateTime& now) {
    ComposedMail result;
    // Each helper that takes utf8 clears or sets it first, so the one flag serves every part and
    // is read right after that part is made.
    bool utf8 = false;
    // The Message-ID domain is whatever follows the last @ of the sender address, or localhost
    // when there is none.
    const QString domain = mail.fromAddress.contains(QLatin1Char('@'))
                               ? mail.fromAddress.section(QLatin1Char('@'), -1)
                               : QStringLiteral("localhost");
    QByteArray& m = result.bytes;
    m += "From: " + Mailbox(mail.fromName, mail.fromAddress, &utf8) + kCrLf;
    if (utf8)
        result.utf8Parts << QStringLiteral("From");
    m += "To: <" + mail.toAddress.toUtf8() + ">" + kCrLf;
    m += "Subject: " + EncodeHeaderText(mail.subject, &utf8) + kCrLf;
    if (utf8)
        result.utf8Parts << QStringLiteral("Subject");
    m += "Date: " + MailDateText(now) + kCrLf;
    // The Message-ID is the UTC time to the second, a dot, 16 random hex characters, an @ and then
    // the domain.
    m += "Message-ID: <" + now.toUTC().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() + "." +
         RandomHex(8) + "@" + domain.toUtf8() + ">" + kCrLf;
    m += "MIME-Version: 1.0" + kCrLf;
    m += "X-Mailer: Soramame" + kCrLf;
    const QByteArray text = TextPart(mail.text, &utf8);
    if (utf8)
        result.utf8Parts << QStringLiteral("Text");
    // Without attachments, the text part's own headers and body follow the top-level headers
    // directly, so the whole mail is one text part.
    if (mail.attachments.isEmpty()) {
        m += text;
        return result;
    }
    // The boundary is a fixed prefix plus 24 random hex characters.
    const QByteArray boundary = "=_soramame_" + RandomHex(12);
    m += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"" + kCrLf + kCrLf;
    m += "This is a multi-part message in MIME format." + kCrLf;
    // the line end before a boundary belongs to the boundary: the text's own last one stays
    m += "--" + boundary + kCrLf + text + kCrLf;
    for (const MailAttachment& a : mail.attachments)
        m += "--" + boundary + kCrLf + AttachmentPart(a);
    // The closing delimiter, ending in --, follows the last attachment's final base64 line.
    m += "--" + boundary + "--" + kCrLf;
    return result;
}

} // namespace sora
