// The main-frame fixture.
#include "FrameFixture.h"

#include "platform/Application.h"
#include "platform/Drives.h"

#include <QAction>
#include <QtTest>

// Builds the main frame and waits for it to become active, then drives it through its own menu
// items and boxes as a test asks.
FrameFixture::FrameFixture()
{
    platform::initializeApplication();
    m_frame = std::make_unique<TMainForm>();
    MainForm = m_frame.get();
    m_frame->resize(800, 600);
    m_frame->show();
    m_frame->activateWindow();
    if (!QTest::qWaitForWindowActive(m_frame.get()))
        qWarning("the main frame did not become active");
}

FrameFixture::~FrameFixture()
{
    m_frame.reset();
    // Runs the event loop once more, so that what the frame left queued happens while the scripted
    // prompts and dialogs still exist.
    QTest::qWait(1);
}

QString FrameFixture::file(const QString &name, const QByteArray &bytes)
{
    QString path = m_dir.filePath(name);
    writeBytes(QFile::encodeName(path), bytes);
    return path;
}

TEditForm *FrameFixture::open(const QString &path)
{
    // The answer is queued first because the dialog asks for it during trigger().
    m_dialogs.choose(path);
    m_frame->FileOpenItem->trigger();
    QCoreApplication::processEvents();
    return m_frame->ActiveMDIChild();
}

void FrameFixture::pointDriveBoxAt(const QStringList &roots, int selected)
{
    QList<platform::Volume> volumes;
    for (const QString &root : roots)
        volumes.append({root, QString(), platform::VolumeKind::Fixed});
    m_frame->DS1->setVolumes(volumes);
    m_frame->DS1->setCurrentIndex(selected);
}
