// The tree walk: each directory is read whole and closed before anything about it is
// reported, its files are reported in collation order, then its sub-directories walked.
#include "components/TreeScan.h"

#include "platform/DirectoryReader.h"
#include "platform/MessagePump.h"
#include "platform/NativePath.h"
#include "platform/ReadAhead.h"
#include "platform/VolumeLayout.h"

#include <QDir>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Sorts names for the walk; each is decoded once for collation.
template <typename Item, typename NameOf>
void sortByCollation(std::vector<Item> &items, NameOf nameOf, const platform::NameCollation &collation)
{
    if (items.size() < 2)
        return;
    std::vector<QString> keys;
    keys.reserve(items.size());
    for (const Item &item : items)
        keys.push_back(platform::displayPath(nameOf(item)));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collation.compare(keys[a], nameOf(items[a]), keys[b], nameOf(items[b])) < 0;
    });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items.swap(sorted);
}

// A directory's path followed by a name (and the separator, for a sub-directory), made in
// one allocation and copied whole.
QByteArray pathIn(const QByteArray &directory, const QByteArray &name, bool asDirectory)
{
    QByteArray path;
    path.reserve(directory.size() + name.size() + 1);
    path.append(directory).append(name);
    if (asDirectory)
        path.append(platform::pathSeparator);
    return path;
}

// For a mask such as "*.ini": the ASCII suffix in lower case, which the read-ahead can match
// without the mask itself; empty for any other mask.
std::string asciiSuffixOf(const QString &mask)
{
    if (mask.size() < 2 || mask.at(0) != QLatin1Char('*'))
        return std::string();
    std::string suffix;
    for (const QChar c : QStringView(mask).mid(1)) {
        if (c.unicode() >= 0x80 || c == QLatin1Char('*') || c == QLatin1Char('?'))
            return std::string();
        suffix.push_back(char(QChar::toLower(c.unicode())));
    }
    // "*.*" and a trailing ".*" match names that do not end in that suffix.
    return suffix.size() >= 2 && suffix.compare(suffix.size() - 2, 2, ".*") == 0 ? std::string() : suffix;
}

} // namespace

TTreeScanner::TTreeScanner(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("TreeScanner"));
}

QString TTreeScanner::FileFound() const
{
    if (!m_fileFoundShownValid) {
        m_fileFoundShown = platform::displayPath(m_fileFound);
        m_fileFoundShownValid = true;
    }
    return m_fileFoundShown;
}

void TTreeScanner::report(const platform::TNotifyEvent &event)
{
    if (event)
        event(this);
}

const platform::WildcardMask &TTreeScanner::currentMask()
{
    if (m_mask.pattern() != m_fileMask)
        m_mask = platform::WildcardMask(m_fileMask);
    return m_mask;
}

void TTreeScanner::Scan()
{
    m_searchInProgress = true;
    m_fileFound.clear();
    m_fileFoundShown.clear();
    m_fileFoundShownValid = true;
    m_fileSize = 0;
    if (m_initialDirectory.isEmpty())
        m_initialDirectory = QDir::currentPath();
    if (!m_initialDirectory.endsWith(QLatin1Char(platform::pathSeparator)))
        m_initialDirectory += QLatin1Char(platform::pathSeparator);
    const QByteArray start = platform::nativePath(m_initialDirectory);

    // The walk that this one interrupts, if any, resumes without read-ahead.
    if (m_activeReadAhead)
        m_activeReadAhead->stop();
    const platform::VolumeLayout layout(start);
    std::unique_ptr<platform::ReadAhead> readAhead;
    if (m_readAhead && m_recursive) {
        const platform::ReadAhead::Helpers helpers = platform::ReadAhead::helpersForThisMachine();
        readAhead =
            std::make_unique<platform::ReadAhead>(start.toStdString(), &layout, helpers,
                                                  platform::ReadAhead::distanceFor(helpers), asciiSuffixOf(m_fileMask));
    }
    // Cleared however the walk ends, before the read-ahead itself is stopped.
    struct ActiveReadAhead
    {
        platform::ReadAhead *&active;
        ~ActiveReadAhead() { active = nullptr; }
    } active{m_activeReadAhead};
    m_activeReadAhead = readAhead.get();

    ScanDirectory(start, nullptr, layout);
    m_searchInProgress = false;
}

void TTreeScanner::ScanDirectory(const QByteArray &directory, const platform::DirectoryIdentity *expected,
                                 const platform::VolumeLayout &layout)
{
    if (m_activeReadAhead)
        m_activeReadAhead->entered();
    platform::processMessages();

    m_fileSize = 0;
    m_fileFound = directory;
    m_fileFoundShownValid = false;
    report(OnDirectoryFound);

    platform::DirectoryListing listing;
    platform::readDirectory(directory, expected, currentMask(), &layout, listing);
    const std::uint64_t device = listing.self.device;
    std::vector<platform::DirectoryListing::Subdirectory> subdirectories = std::move(listing.subdirectories);
    std::vector<platform::DirectoryListing::File> files = std::move(listing.files);
    sortByCollation(
        files, [](const platform::DirectoryListing::File &f) -> const QByteArray & { return f.name; }, m_collation);
    sortByCollation(
        subdirectories, [](const platform::DirectoryListing::Subdirectory &d) -> const QByteArray & { return d.name; },
        m_collation);

    for (const auto &file : files) {
        m_fileFound = pathIn(directory, file.name, false);
        m_fileFoundShownValid = false;
        m_fileSize = std::int32_t(std::uint32_t(std::uint64_t(file.size)));
        report(OnFileFound);
    }
    files = {};
    m_fileSize = 0;

    for (const auto &subdirectory : subdirectories) {
        const QByteArray path = pathIn(directory, subdirectory.name, true);
        if (m_recursive) {
            const platform::DirectoryIdentity identity{device, subdirectory.inode};
            ScanDirectory(path, &identity, layout);
        } else {
            m_fileFound = path;
            m_fileFoundShownValid = false;
            report(OnDirectoryFound);
        }
    }
    subdirectories = {};
    report(OnDirectoryDone);
}
