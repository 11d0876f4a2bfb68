// Text files: lossless decoding, the encoding kept on save, CR LF, and saves that never
// destroy the old file.
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "platform/Exception.h"
#include "platform/TextFile.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using platform::TextEncoding;
using platform::TextFormat;
// Test data columns are stored and fetched through Qt's meta-type system, so the enum is declared
// to it for addColumn and QFETCH.
Q_DECLARE_METATYPE(platform::TextEncoding)

class TextFileTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole test object, so files written by one test are still there for
    // the next. Give each test file names of its own; missing.ini in particular must not be
    // created by any of them.
    QTemporaryDir m_dir;
    // Joined as bytes and not as a QString, so that a name can hold bytes that are not UTF-8, such
    // as the 0xE9 in caf\xE9.ini.
    QByteArray path(const char *name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }

private Q_SLOTS:
    // Each row gives the bytes of a file, the encoding the loader must find in them and whether it
    // must report a byte order mark. Rows that contain zero bytes pass their length, because
    // QByteArray would otherwise end at the first zero.
    void everyByteComesBackAfterOpenAndSave_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("bom");

        // All 128 bytes above ASCII, including the five that code page 1252 leaves unassigned
        // (0x81, 0x8D, 0x8F, 0x90, 0x9D), which must survive as well. The run starts with a
        // continuation byte that has no lead byte, so it cannot pass for UTF-8.
        QByteArray high;
        for (int b = 0x80; b <= 0xFF; ++b)
            high.append(char(b));
        QTest::newRow("UTF-16LE with BOM")
            << QByteArray("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\xAC\x20\r\0\n\0", 22) << TextEncoding::Utf16LE << true;
        QTest::newRow("UTF-16BE with BOM")
            << QByteArray("\xFE\xFF\0[\0x\0]\0\r\0\n", 12) << TextEncoding::Utf16BE << true;
        QTest::newRow("Windows-1252 with 0x80 to 0xFF")
            << QByteArray("[s]\r\nv=" + high + "\r\n") << TextEncoding::Windows1252 << false;
        // Three broken sequences: 0xC3 followed by a byte that continues nothing, then a
        // three-byte and a four-byte sequence both cut short by a line break. The loader must then
        // take the file as Windows-1252, where each byte stands for one character.
        QTest::newRow("invalid UTF-8") << QByteArray("a=\xC3\x28 \xE2\x82\r\nb=\xF0\x9F\r\n")
                                       << TextEncoding::Windows1252 << false;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[\xC3\xA9t\xC3\xA9]\r\nk=\xE2\x82\xAC\r\n")
                                        << TextEncoding::Utf8 << true;
        QTest::newRow("UTF-8 without BOM")
            << QByteArray("[\xD0\x96]\r\nk=\xC2\xA0v\r\n") << TextEncoding::Utf8 << false;
        QTest::newRow("empty file") << QByteArray() << TextEncoding::Utf8 << false;
        // 0xE9 opens a three-byte sequence, but a line break follows. The text falls back to
        // Windows-1252, yet the mark is still reported, since the save has to write those three
        // bytes again.
        QTest::newRow("UTF-8 mark, then bytes that are not UTF-8")
            << QByteArray("\xEF\xBB\xBF[s]\r\nv=caf\xE9\r\n") << TextEncoding::Windows1252 << true;
        // U+FFFE, U+FFFF, U+10FFFF and U+FDEF are well-formed UTF-8 although three of them are
        // noncharacters. A decoder that refused them would wrongly send the file to Windows-1252.
        QTest::newRow("UTF-8 noncharacters and the last code point")
            << QByteArray("\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xEF\xB7\xAF") << TextEncoding::Utf8 << false;
        // Only the first mark belongs to the format. The second is U+FEFF in the text, and
        // dropping it would lose three bytes on save.
        QTest::newRow("UTF-8 mark twice")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[s]\r\n") << TextEncoding::Utf8 << true;
        QTest::newRow("UTF-16LE mark twice")
            << QByteArray("\xFF\xFE\xFF\xFE[\0]\0", 8) << TextEncoding::Utf16LE << true;
        // Two bytes of mark and five code units make 12; the thirteenth, 0x41, has no partner. It
        // cannot be part of the text, so the format has to carry it in trailingBytes, which
        // encode() writes after the last character.
        QTest::newRow("UTF-16LE of odd length")
            << QByteArray("\xFF\xFE[\0a\0]\0\r\0\n\0\x41", 13) << TextEncoding::Utf16LE << true;
        QTest::newRow("UTF-16BE of odd length") << QByteArray("\xFE\xFF\0[\0]\x7F", 7) << TextEncoding::Utf16BE << true;
        // The code units are D800, x, DC00, DC00, D800: no high half is followed by a low one. A
        // converter that puts U+FFFD in their place would change the file.
        QTest::newRow("UTF-16LE with unpaired surrogates")
            << QByteArray("\xFF\xFE\x00\xD8x\0\x00\xDC\x00\xDC\x00\xD8", 12) << TextEncoding::Utf16LE << true;
    }

    void everyByteComesBackAfterOpenAndSave()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, bom);
        writeBytes(path("round.ini"), bytes);

        const platform::TextFileContents contents = platform::loadTextFile(path("round.ini"));
        QCOMPARE(contents.format.encoding, encoding);
        QCOMPARE(contents.format.byteOrderMark, bom);
        // In memory a line break is a lone LF; encode() puts the CR back.
        QVERIFY(!contents.text.contains(QLatin1Char('\r')));
        // Whatever was loaded must be encodable in its own format, or an unchanged file would be
        // saved with question marks.
        QVERIFY(contents.format.canEncode(contents.text));

        platform::saveFileBytes(path("round.ini"), contents.format.encode(contents.text));
        QCOMPARE(readBytes(path("round.ini")), bytes);
    }

    void aMarkBeforeBytesThatAreNotUtf8ReadsTheRestAsWindows1252()
    {
        // E2 82 AC alone would be a valid euro sign, but the final E9 is not valid UTF-8. The
        // fallback covers the whole file, so those three bytes become three characters, U+00E2,
        // U+201A and U+00AC.
        writeBytes(path("appended.ini"), "\xEF\xBB\xBFk=\xE2\x82\xAC\r\nv=caf\xE9");
        const auto contents = platform::loadTextFile(path("appended.ini"));
        QCOMPARE(contents.text, QStringLiteral("k=\u00E2\u201A\u00AC\nv=caf\u00E9"));
    }

    void lineBreaksAreReadAsOneAndWrittenAsCrLf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF alone") << QByteArray("[a]\nx=1\n\ny=2");
        QTest::newRow("CR alone") << QByteArray("[a]\rx=1\r\ry=2");
        // CR LF is one break, but LF CR is two: the LF ends x=1 and the CR ends an empty line.
        // That gives the same text as the other rows.
        QTest::newRow("mixed") << QByteArray("[a]\r\nx=1\n\ry=2");
    }

    void lineBreaksAreReadAsOneAndWrittenAsCrLf()
    {
        QFETCH(QByteArray, bytes);
        writeBytes(path("breaks.ini"), bytes);
        const auto contents = platform::loadTextFile(path("breaks.ini"));
        QCOMPARE(contents.text, QStringLiteral("[a]\nx=1\n\ny=2"));
        platform::saveFileBytes(path("breaks.ini"), contents.format.encode(contents.text));
        // Files with other line breaks do not come back byte for byte: a save makes each break CR
        // LF. The last line has none and must not gain one.
        QCOMPARE(readBytes(path("breaks.ini")), QByteArray("[a]\r\nx=1\r\n\r\ny=2"));
    }

    void charactersOutsideTheEncodingAreNoticed()
    {
        const TextFormat ansi{TextEncoding::Windows1252, false, {}};
        QVERIFY(ansi.canEncode(QStringLiteral("caf\u00E9 \u20AC")));
        // The euro sign has a place in code page 1252, at 0x80; U+2603 has none.
        QVERIFY(!ansi.canEncode(QStringLiteral("snow \u2603")));
        QVERIFY(TextFormat{}.canEncode(QStringLiteral("snow \u2603")));
    }

    // A text encoded a piece at a time gives the bytes of the whole, however it is cut: a
    // surrogate pair parted between pieces, pieces larger than a chunk of bytes.
    void aTextInPiecesGivesTheBytesOfTheWhole_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pieceLength");
        const QString mixed = QStringLiteral("[caf\u00E9]\nk=\U0001F600\u20AC\n\nx\U0001F600\U0001F600y\n");
        const QString ansi = QStringLiteral("[caf\u00E9]\nk=\u20AC\n\nx\u0081y\n");
        // A high half before b and a low half at the end. Neither can be written as UTF-8, so this
        // text takes the incomplete path, with '?' for each.
        const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b\n") + QChar(0xDC00);
        QString big, bigAnsi; // over two chunks of bytes; in UTF-16, a pair at every odd offset
        // Only big is measured. It grows by 14 code units a line and stops at 1500002, while
        // bigAnsi gains 13 a line and ends near 1.39 million.
        while (big.size() < 1500000) {
            big += QStringLiteral("key=value \u00E9\U0001F600\n");
            bigAnsi += QStringLiteral("key=value \u00E9\u20AC\n");
        }
        // Length 1 parts every surrogate pair; 1 << 30 exceeds every text here and so hands it
        // over in one piece.
        for (const int length : {1, 2, 3, 7, 1 << 30}) {
            QTest::addRow("UTF-8, pieces of %d", length) << TextEncoding::Utf8 << false << mixed << length;
            QTest::addRow("UTF-8 with a mark, pieces of %d", length) << TextEncoding::Utf8 << true << mixed << length;
            QTest::addRow("UTF-16LE, pieces of %d", length) << TextEncoding::Utf16LE << true << mixed << length;
            QTest::addRow("UTF-16BE, pieces of %d", length) << TextEncoding::Utf16BE << true << mixed << length;
            QTest::addRow("windows-1252, pieces of %d", length) << TextEncoding::Windows1252 << false << ansi << length;
            QTest::addRow("beyond windows-1252, pieces of %d", length)
                << TextEncoding::Windows1252 << false << QStringLiteral("snow \u2603\n") << length;
            QTest::addRow("unpaired surrogates, pieces of %d", length) << TextEncoding::Utf8 << false << lone << length;
        }
        for (const int length : {333333, 524289, 1 << 30}) {
            QTest::addRow("UTF-8, big, pieces of %d", length) << TextEncoding::Utf8 << false << big << length;
            QTest::addRow("UTF-16LE, big, pieces of %d", length) << TextEncoding::Utf16LE << true << big << length;
            QTest::addRow("windows-1252, big, pieces of %d", length)
                << TextEncoding::Windows1252 << false << bigAnsi << length;
        }
    }

    void aTextInPiecesGivesTheBytesOfTheWhole()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, mark);
        QFETCH(QString, text);
        QFETCH(int, pieceLength);
        // Trailing bytes are given to UTF-16LE alone, to show that they follow the text once and
        // not each piece.
        const TextFormat format{encoding, mark, encoding == TextEncoding::Utf16LE ? QByteArray("\x7F") : QByteArray()};
        int pieces = 0;
        const platform::TextPieces inPieces = [&](const std::function<bool(QStringView)> &take) {
            for (qsizetype from = 0; from < text.size(); from += pieceLength, ++pieces)
                take(QStringView(text).mid(from, pieceLength));
        };
        const platform::EncodedText encoded(format, inPieces);
        // The constructor must read the source once and to its end. For mixed, 21 code units in
        // pieces of 2 make (21 + 1) / 2 = 11. The check has to stand before the second
        // EncodedText, which runs the same lambda and raises the same counter.
        QCOMPARE(pieces, int((text.size() + pieceLength - 1) / pieceLength));
        // Encoded on a helper thread while the pieces are read: the same.
        const platform::EncodedText relayed(format, inPieces, platform::EncodedText::EncodeOn::HelperThread);
        QByteArray relayedBytes;
        relayed.writeTo([&](QByteArrayView chunk) {
            relayedBytes.append(chunk);
            return true;
        });
        QCOMPARE(relayed.complete(), encoded.complete());
        QByteArray bytes;
        int chunks = 0;
        QVERIFY(encoded.writeTo([&](QByteArrayView chunk) {
            bytes.append(chunk);
            return ++chunks > 0;
        }));
        // size() must agree with what writeTo really delivers, CRs, mark and trailing bytes
        // included.
        QCOMPARE(encoded.size(), qint64(bytes.size()));
        QCOMPARE(encoded.complete(), format.canEncode(text));

        // What the bytes must be, made another way.
        QString crLf = text;
        crLf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        QByteArray expected;
        switch (encoding) {
        case TextEncoding::Utf8:
            expected = (mark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + crLf.toUtf8();
            break;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            const bool little = encoding == TextEncoding::Utf16LE;
            expected = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
            // Code unit by code unit, so the halves of a pair need no special care. U+20AC has lo
            // AC and hi 20, written AC 20 in little endian and 20 AC in big endian.
            for (const QChar c : crLf) {
                const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
                expected.append(little ? lo : hi).append(little ? hi : lo);
            }
            expected += format.trailingBytes;
            break;
        }
        case TextEncoding::Windows1252: {
            QStringEncoder windows1252("windows-1252");
            expected = windows1252.encode(crLf);
            // hasError() reflects what the encoder has met so far, so it is asked after encode().
            // Both sides must agree on whether some character had no place.
            QCOMPARE(windows1252.hasError(), !encoded.complete());
            break;
        }
        }
        if (encoded.complete())
            QCOMPARE(bytes, expected);
        else // what has no place is '?', as in the whole text
            QVERIFY(bytes == "a?b\r\n?" || bytes == "snow ?\r\n");
        QCOMPARE(bytes, format.encode(text));
        QVERIFY(relayedBytes == bytes);
        // At least one chunk for each full MiB, so a long text is not delivered in one block. The
        // big UTF-16LE text has 3214293 bytes and needs three or more; short texts ask for none.
        QVERIFY(chunks >= int(bytes.size() >> 20));
    }

    // A failure while the text is read ends the helper that encodes it, and comes out.
    void aFailureWhileTheTextIsReadComesOut()
    {
        int pieces = 0;
        // The source never ends by itself: it hands over three pieces and throws when asked for
        // the fourth.
        const auto failing = [&](const std::function<bool(QStringView)> &take) {
            for (;; ++pieces) {
                if (pieces == 3)
                    throw std::runtime_error("no more");
                take(QStringLiteral("key=value\n"));
            }
        };
        // The macro catches only what is thrown on this thread, so the constructor itself must
        // throw although the encoding runs on another.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            platform::EncodedText(TextFormat{}, failing, platform::EncodedText::EncodeOn::HelperThread));
        QCOMPARE(pieces, 3);
    }

    void unreadableFilesGiveClearErrors()
    {
        QCOMPARE(errorOf([&] { platform::loadTextFile(path("missing.ini")); }),
                 QStringLiteral("Cannot open file %1").arg(m_dir.filePath(QStringLiteral("missing.ini"))));
        // Opening a folder for reading succeeds on POSIX systems and only the read fails; the user
        // must see the same message either way.
        QCOMPARE(errorOf([&] { platform::loadTextFile(QFile::encodeName(m_dir.path())); }),
                 QStringLiteral("Cannot open file %1").arg(m_dir.path()));
        // Zero bytes without a UTF-16 mark before them.
        writeBytes(path("binary.ini"), QByteArray("MZ\0\0\x01\x02", 6));
        QVERIFY(
            errorOf([&] { platform::loadTextFile(path("binary.ini")); }).endsWith(QLatin1String("not a text file")));
    }

    void aNameThatIsNotUtf8IsOpenedAndSaved()
    {
        const QByteArray name = path("caf\xE9.ini");
        writeBytes(name, "[x]\r\n");
        auto contents = platform::loadTextFile(name);
        QCOMPARE(contents.text, QStringLiteral("[x]\n"));
        platform::saveFileBytes(name, contents.format.encode(contents.text + QStringLiteral("y=1")));
        QCOMPARE(readBytes(name), QByteArray("[x]\r\ny=1"));
        // The byte that cannot be decoded is shown as \xff, so the message still identifies the
        // file.
        QCOMPARE(errorOf([&] { platform::loadTextFile(path("nothere\xFF.ini")); }),
                 QStringLiteral("Cannot open file %1/nothere\\xff.ini").arg(m_dir.path()));
        ::unlink(name.constData()); // QDir cannot see such a name to clean it up
    }

    void saveKeepsPermissionsAndWritesThroughALink()
    {
        const QByteArray target = path("target.ini");
        writeBytes(target, "old");
        // 0640 differs from the modes a new file commonly gets, 0644 or 0600, so a replacement
        // that lost the old permissions would show.
        QCOMPARE(::chmod(target.constData(), 0640), 0);
        QCOMPARE(::symlink("target.ini", path("link.ini").constData()), 0);

        platform::saveFileBytes(path("link.ini"), "new");

        struct stat st;
        // lstat looks at the link itself. A save that renamed a new file over the given path would
        // leave a regular file here and the old text in the target.
        QCOMPARE(::lstat(path("link.ini").constData(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(readBytes(target), QByteArray("new"));
        QCOMPARE(::stat(target.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }

    void aFileWithSeveralHardLinksIsWrittenInPlace()
    {
        writeBytes(path("one.ini"), "old");
        QCOMPARE(::link(path("one.ini").constData(), path("two.ini").constData()), 0);
        // Renaming a new file over one.ini would part the two names and leave the old text under
        // two.ini.
        platform::saveFileBytes(path("one.ini"), "new");
        QCOMPARE(readBytes(path("two.ini")), QByteArray("new"));
    }

    void saveToAMissingFolderCannotCreate()
    {
        QCOMPARE(errorOf([&] { platform::saveFileBytes(path("no/such.ini"), "x"); }),
                 QStringLiteral("Cannot create file %1").arg(m_dir.filePath(QStringLiteral("no/such.ini"))));
        QCOMPARE(errorOf([&] { platform::saveFileBytes(QByteArray(), "x"); }), QStringLiteral("Cannot create file "));
    }

    void aSaveThatFailsPartWayLeavesTheOldFileWhole()
    {
        const TmpfsMount disk; // too small for the new text
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QByteArray file = disk.path("full.ini");
        writeBytes(file, "[old]\r\nkeep=me\r\n");

        const QString error = errorOf([&] { platform::saveFileBytes(file, QByteArray(qsizetype(256) * 1024, 'x')); });

        // Not the "Cannot create file" message: here the failure comes while the bytes are being
        // written.
        QCOMPARE(error, QStringLiteral("Failed to Save Stream"));
        QCOMPARE(readBytes(file), QByteArray("[old]\r\nkeep=me\r\n"));
    }

    void aReadOnlyFileCannotBeCreated()
    {
        QTemporaryDir dir;
        QVERIFY(makeReachable(dir.path()));
        const QString file = dir.filePath(QStringLiteral("locked.ini"));
        writeBytes(QFile::encodeName(file), "[old]\r\n");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        // The folder lets everyone create and rename files, so a save by replacement would
        // succeed. The refusal must therefore come from the file's own mode. The probe runs as
        // another user because root is not bound by these bits.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);

        QByteArray output;
        QString whyNot;
        if (!runProbeAsNobody({QStringLiteral("save"), file}, &output, &whyNot))
            QSKIP(qPrintable(whyNot));
        QCOMPARE(output.trimmed(), QByteArray("error: Cannot create file " + file.toUtf8()));
        QCOMPARE(readBytes(QFile::encodeName(file)), QByteArray("[old]\r\n"));
    }
};

QTEST_GUILESS_MAIN(TextFileTest)
#include "tst_textfile.moc"
