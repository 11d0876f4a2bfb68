// Open then Save through the real document window: no byte changes except line breaks,
// which become CR LF, whatever the file holds; and a line break the user types is CR LF.
#include "FrameFixture.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The file as Save writes it back: every CR LF, lone CR and lone LF as CR LF, counted in the
// file's code units (two bytes after a UTF-16 mark; an odd last byte stays as it is).
QByteArray withCrLf(const QByteArray &bytes)
{
    // Only a UTF-16 mark makes the unit two bytes. A file with a UTF-8 mark, or none, goes byte by
    // byte, since CR and LF are single bytes there.
    const bool le = bytes.startsWith("\xFF\xFE");
    const bool be = bytes.startsWith("\xFE\xFF");
    const int unit = le || be ? 2 : 1;
    // Reads one code unit at byte offset i. With a two-byte unit it also reads i + 1, so callers
    // must first check that a whole unit is left.
    auto at = [&](qsizetype i) {
        return unit == 1 ? uchar(bytes[i])
               : le      ? uchar(bytes[i]) | uchar(bytes[i + 1]) << 8
                         : uchar(bytes[i + 1]) | uchar(bytes[i]) << 8;
    };
    // The UTF-16 forms hold NUL bytes, so their length of 4 is given; without it the array would
    // end at the first NUL.
    const QByteArray crlf = unit == 1 ? QByteArray("\r\n") : le ? QByteArray("\r\0\n\0", 4) : QByteArray("\0\r\0\n", 4);
    // The UTF-16 mark is copied as it is, and the loop starts after it.
    QByteArray out = bytes.left(unit == 2 ? 2 : 0);
    qsizetype i = out.size();
    for (; i + unit <= bytes.size(); i += unit) {
        const int c = at(i);
        // For a CR LF pair this steps onto the LF while c is still CR, so the pair gives one
        // break. "a\r\n\nb" becomes "a\r\n\r\nb", and "\n\r" gives two breaks. The size check
        // comes before the second read.
        if (c == '\r' && i + 2 * qsizetype(unit) <= bytes.size() && at(i + unit) == '\n')
            i += unit;
        if (c == '\r' || c == '\n')
            out += crlf;
        else
            out += bytes.mid(i, unit);
    }
    // Adds what is too short for a whole unit. In FF FE 61 00 0A the loop stops at offset 4, and
    // the last 0A is copied as a plain byte, not taken for a line break.
    return out + bytes.mid(i);
}

// An unpaired surrogate has no UTF-8 form, so toUtf8 puts a replacement in its place. Use utf16
// where it must survive.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Writes each code unit by hand after the mark, so unpaired surrogates reach the file unchanged.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        // U+20AC splits into lo AC and hi 20: little-endian writes AC 20, big-endian 20 AC.
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

// Random files of every shape the reader meets.
class FileGenerator
{
public:
    // A fixed seed makes a failing file come up again at the same number on the next run.
    explicit FileGenerator(quint32 seed) : m_random(seed) {}

    QByteArray next()
    {
        // The upper bound is exclusive, so this is 0 to 119 and empty files occur too. It counts
        // UTF-16 units for text and bytes for raw data.
        const int length = int(m_random.bounded(120));
        switch (m_random.bounded(8)) {
        case 0:
            return utf8(text(length));
        case 1:
            return "\xEF\xBB\xBF" + utf8(text(length));
        case 2:
            return bytes(length);
        case 3:
            return "\xEF\xBB\xBF" + bytes(length);
        case 4:
            // Up to three invalid bytes in the middle of good UTF-8: the reader can't settle the
            // encoding from the start of the file alone.
            return utf8(text(length / 2)) + bytes(3) + utf8(text(length / 2));
        case 5:
            return utf16(text(length), true) + oddByte();
        case 6:
            return utf16(text(length), false) + oddByte();
        default:
            return marks() + utf8(text(length));
        }
    }

private:
    // Text made of INI pieces, line breaks of every kind and the characters that editors like
    // to change: separators, noncharacters, marks, non-breaking spaces, unpaired surrogates.
    QString text(int length)
    {
        // Neighbouring pieces can join: a lone CR followed by a lone LF becomes one CR LF pair,
        // which withCrLf then counts as one break.
        static const QStringList pieces = {
            QStringLiteral("[sec]"),       QStringLiteral("key=value"), QStringLiteral("\r\n"),
            QStringLiteral("\n"),          QStringLiteral("\r"),        QStringLiteral("\n\r"),
            QStringLiteral(" "),           QStringLiteral("\t"),        QStringLiteral("caf\u00E9"),
            QStringLiteral("\u20AC"),      QStringLiteral("\u2028"),    QStringLiteral("\u2029"),
            QStringLiteral("\uFDD0"),      QStringLiteral("\uFDD1"),    QStringLiteral("\uFEFF"),
            QStringLiteral("\u00A0"),      QStringLiteral("\uFFFD"),    QStringLiteral("\uFFFC"),
            QStringLiteral("\U0001F600"),  QStringLiteral("\u0085"),    QStringLiteral("\x0C"),
            QStringLiteral("\u2028\u2029")};
        QString out;
        // The length is a lower limit. The last piece is added whole, and the longest has 9
        // characters, so the text can run up to 8 past it.
        while (out.size() < length) {
            if (m_random.bounded(10) == 0)
                out += QChar(char16_t(m_random.bounded(1, 0x10000))); // any code unit, surrogates too
            else
                out += pieces.at(int(m_random.bounded(pieces.size())));
        }
        return out;
    }
    QByteArray bytes(int length)
    {
        QByteArray out;
        for (int i = 0; i < length; ++i)
            out += char(m_random.bounded(1, 256)); // no NUL: that makes a binary file
        return out;
    }
    // Half of the time this adds one byte to a UTF-16 file, which leaves half a code unit at its
    // end.
    QByteArray oddByte() { return m_random.bounded(2) ? QByteArray(1, char(m_random.bounded(1, 256))) : QByteArray(); }
    // The UTF-8 mark comes first, then none to two more marks of any kind. Those are content: EF
    // BB BF FF FE is still a file of single-byte units for withCrLf.
    QByteArray marks()
    {
        static const QList<QByteArray> all = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
        QByteArray out = "\xEF\xBB\xBF";
        for (int n = int(m_random.bounded(3)); n > 0; --n)
            out += all.at(int(m_random.bounded(all.size())));
        return out;
    }

    // Every draw advances this one state, so an added or removed draw changes all the files that
    // follow.
    QRandomGenerator m_random;
};

} // namespace

// Each test writes doc.ini, opens it in the frame, perhaps edits it, triggers Save and compares
// the bytes on disk. Helpers and tests share the one fixture in m_f.
class RoundTripTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;

    // Keys go to the window, not to a chosen widget, so they reach whatever has the focus, as real
    // typing does.
    QWindow *window() { return m_f->frame().windowHandle(); }

    // The result can be null when the file doesn't open, so callers check it before use.
    TEditForm *open(const QByteArray &bytes) { return m_f->open(m_f->file(QStringLiteral("doc.ini"), bytes)); }
    // Reads the file back from disk under the same name that open wrote. If the save is refused,
    // this returns the old bytes, which the "not saved" row relies on.
    QByteArray saved(TEditForm *doc)
    {
        doc->Save1->trigger();
        return readBytes(QFile::encodeName(m_f->dir().filePath(QStringLiteral("doc.ini"))));
    }
    QByteArray openAndSave(const QByteArray &bytes)
    {
        TEditForm *doc = open(bytes);
        // This text can't equal the expected bytes of the callers' files, so a failed open shows
        // up as a failed comparison instead of a null access.
        if (!doc)
            return QByteArrayLiteral("(not opened)");
        QByteArray out = saved(doc);
        doc->close();
        // Lets events queued by the close run before the next file is opened in the same frame.
        QCoreApplication::processEvents();
        return out;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row as well, so no row sees the windows or
    // prompts of another.
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void charactersTheEditorTreatsAsBreaksComeBackUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // All real breaks here are CR LF already, so the saved bytes must equal the input exactly.
        // Qt's text document uses U+2029, U+FDD0 and U+FDD1 for its own block and frame bounds,
        // which is why they are at risk.
        const QString text = QStringLiteral("[a\u2029b]\r\nk=\uFDD0v\uFDD1\u2028w\r\n\u2029\u2029\uFDD0\uFDD1");
        QTest::newRow("UTF-8") << utf8(text);
        QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + utf8(text);
        QTest::newRow("UTF-16LE") << utf16(text, true);
        QTest::newRow("UTF-16BE") << utf16(text, false);
        QTest::newRow("paragraph separator alone") << utf8(QStringLiteral("\u2029"));
        QTest::newRow("line separator at the end") << utf8(QStringLiteral("x\u2028"));
    }

    void charactersTheEditorTreatsAsBreaksComeBackUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(openAndSave(bytes), bytes);
        QVERIFY(m_f->prompts().asked().isEmpty());
    }

    void typingNextToAKeptCharacterTypesJustThatCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after a paragraph separator") << QStringLiteral("a\u2029b") << QStringLiteral("a\u2029xb");
        QTest::newRow("after a noncharacter") << QStringLiteral("a\uFDD0b") << QStringLiteral("a\uFDD0xb");
        QTest::newRow("after a line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a\u2028xb");
    }

    void typingNextToAKeptCharacterTypesJustThatCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TEditForm *doc = open(utf8(text));
        QVERIFY(doc);
        // Ctrl+Home and two steps right put the cursor behind the kept character: "a", U+2029,
        // then the cursor, then "b".
        QTest::keyClick(window(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Right);
        QTest::keyClick(window(), Qt::Key_Right);
        QTest::keyClick(window(), Qt::Key_X);
        // A break typed and removed again must leave no trace, so only the "x" is expected in the
        // file.
        QTest::keyClick(window(), Qt::Key_Return);
        QTest::keyClick(window(), Qt::Key_Backspace);
        QVERIFY(doc->IsModified());
        QCOMPARE(saved(doc), utf8(expected));
    }

    void pastingAStandInCharacterNextToAKeptOneKeepsWhatWasPasted()
    {
        TEditForm *doc = open(utf8(QStringLiteral("a\uFDD0b")));
        QVERIFY(doc);
        QTest::keyClick(window(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Right);
        QTest::keyClick(window(), Qt::Key_Right);
        // U+FFFD is pasted as a character of its own. It must be saved as U+FFFD while the U+FDD0
        // beside it still comes back as U+FDD0.
        QGuiApplication::clipboard()->setText(QStringLiteral("\uFFFD"));
        m_f->frame().PasteItem->trigger();
        QCOMPARE(saved(doc), utf8(QStringLiteral("a\uFDD0\uFFFDb")));
    }

    void charactersTheEncodingCannotHoldAreNeverReplacedSilently_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("question");
        const QString snowman = QStringLiteral("\u2603");
        // E9 at the end is not valid UTF-8, so the file is read as Windows-1252. After Yes the old
        // character is converted too: E9 becomes C3 A9, followed by E2 98 83 for the pasted one.
        QTest::newRow("Windows-1252, saved as UTF-8")
            << QByteArray("caf\xE9") << snowman << true << QByteArray("caf\xC3\xA9\xE2\x98\x83")
            << QStringLiteral("windows-1252 cannot store.\nSave it as UTF-8 instead?");
        QTest::newRow("Windows-1252, not saved") << QByteArray("caf\xE9") << snowman << false << QByteArray("caf\xE9")
                                                 << QStringLiteral("Save it as UTF-8 instead?");
        QTest::newRow("Windows-1252 after a UTF-8 mark, saved as UTF-8 with it")
            << QByteArray("\xEF\xBB\xBF\xE9") << snowman << true << QByteArray("\xEF\xBB\xBF\xC3\xA9\xE2\x98\x83")
            << QStringLiteral("after a UTF-8 byte-order mark cannot store.\nSave it as UTF-8 instead?");
        // The expected literal is split after \xFE, because the "a" would otherwise be read as
        // another hex digit. Its size of 6 is given since it holds NULs: mark, 61 00, 00 D8.
        QTest::newRow("UTF-8 given an unpaired surrogate, saved as UTF-16")
            << QByteArray("a") << QString(QChar(0xD800)) << true
            << QByteArray("\xFF\xFE"
                          "a\0\0\xD8",
                          6)
            << QStringLiteral("UTF-8 cannot store.\nSave it as UTF-16 instead?");
    }

    void charactersTheEncodingCannotHoldAreNeverReplacedSilently()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, pasted);
        QFETCH(bool, yes);
        QFETCH(QByteArray, expected);
        QFETCH(QString, question);
        TEditForm *doc = open(bytes);
        QVERIFY(doc);
        QTest::keyClick(window(), Qt::Key_End, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(pasted);
        m_f->frame().PasteItem->trigger();
        // The answer must be set before the save, because the question comes up while the Save
        // action is still running.
        m_f->prompts().answer(yes ? platform::Answer::Yes : platform::Answer::No);
        QCOMPARE(saved(doc), expected);
        QCOMPARE(m_f->prompts().texts().size(), 1);
        QVERIFY2(m_f->prompts().texts().first().endsWith(question), qPrintable(m_f->prompts().texts().first()));
        // After Yes the document counts as saved; after No it keeps its change and stays modified.
        QCOMPARE(doc->IsModified(), !yes);
    }

    void aLineBreakTypedWithShiftIsWrittenAsCrLf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        // Shift+Return makes Qt's editor insert U+2028, which Windows-1252 can't hold. If it
        // reached the encoder as such, the save would ask a question.
        QTest::newRow("Windows-1252") << QByteArray("caf\xE9") << QByteArray("caf\xE9\r\nx");
        // The U+2028 from the file must stay, while the one typed after it becomes CR LF, so the
        // two have to be told apart.
        QTest::newRow("UTF-8 holding a line separator")
            << utf8(QStringLiteral("a\u2028b")) << utf8(QStringLiteral("a\u2028b\r\nx"));
    }

    void aLineBreakTypedWithShiftIsWrittenAsCrLf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        TEditForm *doc = open(bytes);
        QVERIFY(doc);
        QTest::keyClick(window(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(window(), Qt::Key_X);
        QCOMPARE(saved(doc), expected);
        QVERIFY2(m_f->prompts().asked().isEmpty(), qPrintable(m_f->prompts().texts().join(QLatin1Char('\n'))));
    }

    // A file of more than a megabyte is read back from the editor and written a piece at a
    // time: every byte still comes back, also where the pieces and the written chunks meet.
    void aBigFileComesBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray ascii, kept, ansi, longLines;
        QString wide;
        // Only the ASCII sample ends the loop. It grows by 34 bytes a round once i has five
        // digits, so there are about 38,900 rounds, and the other samples get their size from that
        // count.
        for (int i = 0; ascii.size() < 1300000; ++i) {
            const QByteArray n = QByteArray::number(i);
            ascii += "[Section " + n + "]\r\nkey=value " + n + "\r\n";
            if (i % 20 == 0) // lines long enough to be read a paragraph at a time however grouped
                kept += utf8(QStringLiteral("k%1=a\u2028b\u2029c\uFDD0\u00E9%2\r\n").arg(i).arg(QString(300, u'v')));
            // E9 before a space rules out UTF-8. Byte 81 has no character assigned in Windows-1252
            // and must still come back.
            ansi += "k" + n + "=caf\xE9 \x80\x81\r\n";
            // U+1F600 takes two code units, so a piece may end between them. The growing number
            // shifts where the pairs fall.
            wide += QStringLiteral("k%1=\U0001F600\u00E9\r\n").arg(i);
            if (i % 100 == 0)
                longLines += "k=" + QByteArray(300 + i % 700, char('a' + i % 26)) + "\r\n";
        }
        QTest::newRow("ASCII") << ascii;
        QTest::newRow("characters the editor keeps as stand-ins") << kept;
        QTest::newRow("Windows-1252") << ansi;
        // The extra byte makes the size odd, so half a code unit must survive at the end of a long
        // file too.
        QTest::newRow("UTF-16LE with surrogate pairs") << utf16(wide, true) + QByteArray("\x01");
        QTest::newRow("long lines, each alone") << longLines;
    }

    void aBigFileComesBackByteForByte()
    {
        QFETCH(QByteArray, bytes);
        const QByteArray out = openAndSave(bytes);
        // The sizes are compared first, so lost or doubled bytes show as two numbers.
        QCOMPARE(out.size(), bytes.size());
        QVERIFY(out == bytes);
        QVERIFY(m_f->prompts().asked().isEmpty());
    }

    void randomFilesComeBackByteForByte()
    {
        FileGenerator generator(20240614);
        for (int i = 0; i < 200; ++i) {
            const QByteArray bytes = generator.next();
            const QByteArray out = openAndSave(bytes);
            // Random files hold lone CRs and LFs, so the result is checked against withCrLf and
            // not against the input.
            if (out != withCrLf(bytes))
                QFAIL(qPrintable(QStringLiteral("file %1 changed:\n  %2\n  %3\n  expected %4")
                                     .arg(i)
                                     .arg(QString::fromLatin1(bytes.toHex(' ')), QString::fromLatin1(out.toHex(' ')),
                                          QString::fromLatin1(withCrLf(bytes).toHex(' ')))));
        }
        // No file may raise a question: whatever was read from an encoding can be written back in
        // it.
        QVERIFY(m_f->prompts().asked().isEmpty());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(RoundTripTest)
#include "tst_roundtrip.moc"
