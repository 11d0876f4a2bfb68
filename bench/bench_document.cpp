// Times opening a file into a shown, idle document window of a real offscreen main frame, and
// saving it, with the peak memory of the process. Every measurement runs in a fresh child
// process (the peak is the process's own), runs of the files interleaved, medians reported.
//   quenvar_bench_document [RUNS] [FILE...]     (no files: the generated standard set)
// Beside the whole open and save it times the parts that are not the document window's own:
// the text-file layer's load, encode and write, and Qt's own setPlainText into a bare editor.
#include "Bench.h"
#include "IniFiles.h"
#include "Session.h"
#include "forms/Main.h"
#include "forms/Unit1.h"
#include "platform/Application.h"
#include "platform/FileDialogs.h"
#include "platform/TextFile.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using bench::PaintWatch;
using bench::printSample;
using bench::runChild;
using bench::seconds;
using bench::settle;
using bench::statusKb;

const QStringList sampleKeys = {"open", "save", "peak", "base",   "menu", "goto",
                                "load", "fill", "text", "encode", "write"};

// The longest a pop-up of the Find menu or of any of its submenus takes to show.
double slowestPopup(QMenu *menu, PaintWatch &watch)
{
    double slowest = seconds([&] {
        menu->popup(QPoint(0, 0));
        settle(watch);
    });
    if (qEnvironmentVariableIsSet("QUENVAR_BENCH_POPUPS"))
        std::fprintf(stderr, "%s: %d entries, %.1f ms\n", qPrintable(menu->title()), int(menu->actions().size()),
                     slowest * 1e3);
    for (QAction *entry : menu->actions()) {
        if (entry->menu())
            slowest = std::max(slowest, slowestPopup(entry->menu(), watch));
    }
    menu->hide();
    settle(watch);
    return slowest;
}

// One measurement in this process: prints "key=value ..." on one line.
int child(const QString &path)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "quenvar_bench_document";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    platform::initializeApplication();
    PaintWatch watch;
    app.installEventFilter(&watch);

    TMainForm frame;
    MainForm = &frame;
    frame.resize(1000, 700);
    frame.show();
    settle(watch);
    platform::setFileDialogHandler([path](platform::FileDialogKind, QWidget *, const QString &) { return path; });

    QMap<QString, double> sample;
    sample["base"] = double(statusKb("VmRSS"));
    TEditForm *doc = nullptr;
    sample["open"] = seconds([&] {
        frame.FileOpenItem->trigger();
        settle(watch);
        doc = frame.ActiveMDIChild();
    });
    if (!doc || doc->DocumentName() != path)
        return 1;
    sample["save"] = seconds([&] {
        doc->Save1Click(doc);
        settle(watch);
    });
    sample["peak"] = double(statusKb("VmHWM"));
    sample["menu"] = slowestPopup(doc->Find, watch);
    // Choosing the last section item searches the whole text.
    sample["goto"] = seconds([&] { doc->SectionItemClick(doc->sectionItem(doc->sectionCaptions().size() - 1)); });

    // The parts that belong to the file layer and to Qt, each on its own.
    const QByteArray native = QFile::encodeName(path);
    platform::TextFileContents contents;
    sample["load"] = seconds([&] { contents = platform::loadTextFile(native); });
    // For comparison, the way a plain-text editor is usually filled: a bare shown editor of
    // the same size, its width already settled, given the text with a paragraph per line.
    QPlainTextEdit bare;
    bare.setFont(doc->RE1->font());
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.resize(doc->RE1->size());
    bare.show();
    settle(watch);
    sample["fill"] = seconds([&] {
        bare.document()->setPlainText(contents.text);
        settle(watch);
    });
    contents.text.clear();
    bare.clear();
    QString text;
    sample["text"] = seconds([&] { text = doc->EditorText(); });
    QByteArray bytes;
    sample["encode"] = seconds([&] { bytes = contents.format.encode(text); });
    sample["write"] = seconds([&] { platform::saveFileBytes(native, bytes); });

    printSample(sampleKeys, sample);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const bench::Arguments given = bench::runsAndFiles(argc, argv, 5);
    const int runs = given.runs;
    QStringList files = given.files;
    QTemporaryDir generated;
    if (files.isEmpty()) {
        for (const bench::IniCase &c : bench::standardCases()) {
            const QString path = QDir(generated.path()).filePath(c.name);
            if (!bench::writeIni(path, c.bytes, c.sections))
                return 1;
            files << path;
        }
    }

    QMap<QString, QMap<QString, std::vector<double>>> samples;
    for (int r = 0; r < runs; ++r) {
        for (const QString &path : files) {
            const QMap<QString, double> s = runChild(self, path);
            for (auto it = s.begin(); it != s.end(); ++it)
                samples[path][it.key()].push_back(it.value());
        }
    }

    std::printf("%d runs per file, interleaved; medians. Times in seconds, memory in MiB.\n", runs);
    std::printf("%-16s %7s %8s %8s %8s %9s %7s %7s | %7s %7s %7s %7s %7s\n", "file", "MB", "open", "save", "peak",
                "peak/size", "menu", "goto", "load", "fill", "text", "encode", "write");
    QMap<QString, QMap<QString, double>> medians;
    for (const QString &path : files) {
        for (const QString &key : sampleKeys)
            medians[path][key] = bench::median(samples[path][key]);
        const QMap<QString, double> &m = medians[path];
        const double mb = double(QFileInfo(path).size()) / 1e6;
        const double peak = m["peak"] / 1024.0;
        std::printf("%-16s %7.1f %8.3f %8.3f %8.0f %8.1fx %7.3f %7.3f | %7.3f %7.3f %7.3f %7.3f %7.3f\n",
                    qPrintable(QFileInfo(path).fileName()), mb, m["open"], m["save"], peak,
                    peak / (mb * 1e6 / 1048576.0), m["menu"], m["goto"], m["load"], m["fill"], m["text"], m["encode"],
                    m["write"]);
    }
    std::printf("open and save: the whole commands; menu: the slowest pop-up of the Find menu or a submenu;\n"
                "goto: choosing the last section item; load, encode, write: the text-file layer;\n"
                "fill: a bare shown editor filled with a paragraph per line; text: reading the editor's text back.\n");

    auto find = [&](const QString &name) -> const QMap<QString, double> * {
        for (const QString &path : files) {
            if (QFileInfo(path).fileName() == name)
                return &medians[path];
        }
        return nullptr;
    };
    const auto *mb10 = find(QStringLiteral("10mb-19658.ini"));
    const auto *mb50 = find(QStringLiteral("50mb-98116.ini"));
    const auto *many = find(QStringLiteral("8mb-100000.ini"));
    const auto *few = find(QStringLiteral("8mb-2000.ini"));
    if (mb10 && mb50) {
        std::printf("50 MB / 10 MB: open %.2fx, save %.2fx (linear: about 5x, at most 6x)\n",
                    (*mb50)["open"] / (*mb10)["open"], (*mb50)["save"] / (*mb10)["save"]);
    }
    if (many && few) {
        std::printf("100,000 sections / 2,000 sections, same size: open %.2fx (at most 1.5x)\n",
                    (*many)["open"] / (*few)["open"]);
    }
    return 0;
}
