// The kernel's FUSE protocol spoken directly over /dev/fuse, for one flat folder in memory.
#include "FaultFileSystem.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Mounts a folder whose contents live in two maps, from names to node ids and from ids to nodes,
// and answers the kernel's requests for it. The constructor opens /dev/fuse and mounts; serve()
// then reads one request at a time on its own thread and handle() answers it, so the maps need no
// lock once that thread runs. The quota, the fault settings and the descriptor are atomics because
// other threads may change them meanwhile. A Dead mount starts no serving thread, so its requests
// wait until abort() closes the descriptor.
constexpr std::uint32_t maxWrite = 128 * 1024;

std::int64_t now()
{
    return std::int64_t(std::time(nullptr));
}

} // namespace

// Each early return leaves m_mounted false and the reason in m_whyNot, so mounted() has to be
// checked before the folder is used.
FaultFileSystem::FaultFileSystem(Behaviour behaviour, const QByteArray &at)
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a FUSE file system needs root");
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_whyNot = QStringLiteral("this machine has no /dev/fuse");
        return;
    }
    if (at.isEmpty()) {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array. Only a
        // folder made here is removed by the destructor; one passed in stays.
        char name[] = "/tmp/quenvar-fault-XXXXXX";
        if (!::mkdtemp(name)) {
            m_whyNot = QStringLiteral("no folder to mount on");
            return;
        }
        m_root = name;
        m_ownsFolder = true;
    } else {
        m_root = at;
    }
    m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_whyNot = QStringLiteral("/dev/fuse cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The kernel ties the mount to the open descriptor by its number. The root mode is octal, a
    // directory with permissions 0755, and allow_other lets users other than root in.
    const std::string options =
        "fd=" + std::to_string(m_fd.load()) + ",rootmode=40755,user_id=0,group_id=0,allow_other,max_read=131072";
    const char *type = behaviour == Behaviour::Dead ? "fuse.quenvardead" : "fuse.quenvarfault";
    if (::mount("quenvar", m_root.constData(), type, MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // The error text is built before close() can change errno. The exchange leaves -1 behind,
        // so that abort() does not close the same number again.
        m_whyNot = QStringLiteral("a FUSE file system cannot be mounted here: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m_fd.exchange(-1));
        return;
    }
    m_mounted = true;
    // The root node has no entry in m_names. It is stored before the server thread starts, since
    // requests for it may come at once and the map has no lock.
    Node folder;
    folder.mode = S_IFDIR | 0755;
    folder.nlink = 2;
    folder.mtime = now();
    m_nodes[FUSE_ROOT_ID] = folder;
    if (behaviour == Behaviour::Serving) {
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        m_server = std::thread([this] { serve(); });
    }
}

// The order matters. The watchdog and the server are joined first, because both use the members
// and destroying a joinable thread would end the process. Closing the connection then releases
// callers still waiting on it, the detached unmount works even while something holds the mount
// open, and rmdir needs the folder unmounted.
FaultFileSystem::~FaultFileSystem()
{
    disarm();
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (m_server.joinable()) {
        const std::uint64_t one = 1;
        if (::write(m_stop, &one, sizeof one) != sizeof one) {
            // The server then ends with the connection below.
        }
        m_server.join();
    }
    if (m_stop >= 0)
        ::close(m_stop);
    abort();
    if (m_mounted)
        ::umount2(m_root.constData(), MNT_DETACH);
    if (m_ownsFolder)
        ::rmdir(m_root.constData());
}

// The exchange hands the descriptor to one caller only, so the watchdog, a test and the destructor
// may all call this and it is still closed once.
void FaultFileSystem::abort()
{
    // The last descriptor of the connection closed, the kernel fails whatever waits on it.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

// Call this at most once for an object: assigning to a thread that is still joinable ends the
// process.
void FaultFileSystem::abortIfStillWaitingAfter(int seconds)
{
    m_watchdog = std::thread([this, seconds] {
        std::unique_lock<std::mutex> lock(m_watchdogMutex);
        // False means the time ran out with m_disarmed still unset. The predicate also catches a
        // disarm() that came before the wait began, and ignores spurious wake-ups.
        if (!m_watchdogWake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_disarmed; })) {
            // Set before abort(), so that a caller released by it already finds hadToAbort() true.
            m_hadToAbort = true;
            abort();
        }
    });
}

void FaultFileSystem::disarm()
{
    {
        // Under the lock, the change cannot fall between the watchdog's check of the flag and its
        // going to sleep, where the wake-up would be lost.
        const std::lock_guard<std::mutex> lock(m_watchdogMutex);
        m_disarmed = true;
    }
    m_watchdogWake.notify_all();
}

void FaultFileSystem::serve()
{
    // Room for the largest write promised in the FUSE_INIT answer plus its headers; the kernel
    // refuses to deliver into a buffer that is too small.
    std::vector<char> buffer(maxWrite + 64 * 1024);
    for (;;) {
        // The poll has no timeout, so the eventfd is what lets the destructor end the thread when
        // no request comes. The descriptor is loaded anew each turn, and -1 after abort() ends the
        // loop.
        pollfd fds[2] = {{m_fd.load(), POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (fds[0].fd < 0 || ::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const ssize_t n = ::read(fds[0].fd, buffer.data(), buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT))
            continue; // ENOENT: a request that was interrupted meanwhile
        // A failed read leaves n at -1, so this also ends the loop when the connection is gone.
        // Without the signed cast, -1 would compare as a huge size.
        if (n < ssize_t(sizeof(fuse_in_header)))
            return;
        handle(buffer.data(), std::size_t(n));
    }
}

// Counts nodes rather than names, so a file with two hard links weighs on the quota once.
std::int64_t FaultFileSystem::totalSize() const
{
    std::int64_t total = 0;
    for (const auto &node : m_nodes)
        total += std::int64_t(node.second.bytes.size());
    return total;
}

// A request is a fixed header, then for many opcodes a struct, then names or data. Whatever
// expects an answer must get exactly one, or its caller keeps waiting.
void FaultFileSystem::handle(const char *request, std::size_t length)
{
    fuse_in_header in;
    std::memcpy(&in, request, sizeof in);
    const char *arg = request + sizeof in;
    const std::size_t argLength = length - sizeof in;

    // The kernel pairs an answer with its request by unique and wants header and payload in a
    // single write. Errors go out negative and without payload: reply(ENOENT) sends the 16-byte
    // header alone, with error -2.
    auto reply = [&](int error, const void *data = nullptr, std::size_t size = 0) {
        fuse_out_header out{};
        out.len = std::uint32_t(sizeof out + (error ? 0 : size));
        out.error = -error;
        out.unique = in.unique;
        std::vector<char> message(out.len);
        std::memcpy(message.data(), &out, sizeof out);
        if (!error && size)
            std::memcpy(message.data() + sizeof out, data, size);
        if (::write(m_fd.load(), message.data(), message.size()) < 0) {
            // The caller has gone (interrupted): nothing waits for this answer.
        }
    };
    // Indexing m_nodes with an unknown id would add an empty node, so callers check nodeExists()
    // first or take the id from m_names.
    auto attrOf = [&](std::uint64_t id) {
        const Node &node = m_nodes[id];
        fuse_attr attr{};
        attr.ino = id;
        attr.size = node.bytes.size();
        // Counted in units of 512 bytes, rounded up: 513 bytes give 1024 / 512 = 2 blocks.
        attr.blocks = (node.bytes.size() + 511) / 512;
        attr.atime = attr.mtime = attr.ctime = std::uint64_t(node.mtime);
        attr.mode = node.mode;
        attr.nlink = node.nlink;
        attr.uid = node.uid;
        attr.gid = node.gid;
        attr.blksize = 4096;
        return attr;
    };
    auto entryOf = [&](std::uint64_t id) {
        fuse_entry_out entry{};
        entry.nodeid = id;
        entry.attr = attrOf(id); // no timeouts: the kernel asks every time
        return entry;
    };
    auto replyEntry = [&](std::uint64_t id) {
        const fuse_entry_out entry = entryOf(id);
        reply(0, &entry, sizeof entry);
    };
    auto replyAttr = [&](std::uint64_t id) {
        fuse_attr_out out{};
        out.attr = attrOf(id);
        reply(0, &out, sizeof out);
    };
    auto replyOpen = [&] {
        fuse_open_out out{};
        out.open_flags = FOPEN_DIRECT_IO; // every write reaches the file system as it is made
        reply(0, &out, sizeof out);
    };
    // The node and its bytes go with the last name. With two links, the first unlink lowers nlink
    // from 2 to 1 and the second frees the node.
    auto unlinkName = [&](const std::string &name) {
        const auto found = m_names.find(name);
        if (found == m_names.end())
            return false;
        const std::uint64_t id = found->second;
        m_names.erase(found);
        if (--m_nodes[id].nlink == 0)
            m_nodes.erase(id);
        return true;
    };
    auto nodeExists = [&](std::uint64_t id) { return m_nodes.count(id) != 0; };

    switch (in.opcode) {
    case FUSE_INIT: {
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = FUSE_KERNEL_MINOR_VERSION;
        out.max_readahead = maxWrite;
        out.max_write = maxWrite;
        // 131072 / 4096 allows 32 pages in a request; the kernel heeds this field only when
        // FUSE_MAX_PAGES is set in the flags.
        out.max_pages = maxWrite / 4096;
        out.flags = FUSE_MAX_PAGES;
        out.time_gran = 1;
        return reply(0, &out, sizeof out);
    }
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return; // no answer expected
    case FUSE_DESTROY:
        return reply(0);
    case FUSE_LOOKUP: {
        const auto found = m_names.find(std::string(arg));
        if (in.nodeid != FUSE_ROOT_ID || found == m_names.end())
            return reply(ENOENT);
        return replyEntry(found->second);
    }
    case FUSE_GETATTR:
        return nodeExists(in.nodeid) ? replyAttr(in.nodeid) : reply(ENOENT);
    case FUSE_SETATTR: {
        if (!nodeExists(in.nodeid))
            return reply(ENOENT);
        fuse_setattr_in set;
        std::memcpy(&set, arg, std::min(sizeof set, argLength));
        Node &node = m_nodes[in.nodeid];
        if (set.valid & FATTR_SIZE) {
            const std::int64_t quota = m_quota;
            // Only growth is held to the quota, so shrinking always passes. With a quota of 100
            // and 90 bytes stored, taking a file from 10 to 25 bytes would make 105 and fails.
            if (set.size > node.bytes.size() && quota > 0 &&
                totalSize() + std::int64_t(set.size - node.bytes.size()) > quota)
                return reply(EDQUOT);
            node.bytes.resize(set.size, '\0');
        }
        // The file type bits stay as they are; only the permission and special bits come from the
        // request.
        if (set.valid & FATTR_MODE)
            node.mode = (node.mode & S_IFMT) | (set.mode & 07777);
        if (set.valid & FATTR_UID)
            node.uid = set.uid;
        if (set.valid & FATTR_GID)
            node.gid = set.gid;
        if (set.valid & FATTR_MTIME)
            node.mtime = std::int64_t(set.mtime);
        // Comes after the explicit time, so that the current time wins when both flags are set.
        if (set.valid & (FATTR_MTIME_NOW | FATTR_SIZE))
            node.mtime = now();
        return replyAttr(in.nodeid);
    }
    case FUSE_OPEN:
    case FUSE_OPENDIR:
        return nodeExists(in.nodeid) ? replyOpen() : reply(ENOENT);
    case FUSE_FLUSH:
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
    case FUSE_FSYNC:
    case FUSE_FSYNCDIR:
    case FUSE_ACCESS:
        return reply(0);
    case FUSE_READ: {
        fuse_read_in read;
        std::memcpy(&read, arg, sizeof read);
        if (!nodeExists(in.nodeid))
            return reply(ENOENT);
        const std::string &bytes = m_nodes[in.nodeid].bytes;
        // Clamping makes a read at or past the end return no bytes, which means end of file. For
        // 10 bytes, a read of 4 at offset 8 gives min(4, 2) = 2.
        const std::size_t from = std::min<std::size_t>(read.offset, bytes.size());
        const std::size_t size = std::min<std::size_t>(read.size, bytes.size() - from);
        return reply(0, bytes.data() + from, size);
    }
    case FUSE_WRITE: {
        fuse_write_in write;
        std::memcpy(&write, arg, sizeof write);
        const char *data = arg + sizeof write;
        if (!nodeExists(in.nodeid))
            return reply(ENOENT);
        // The size test guards data[0], and a fail byte of 0 means no fault is set. The byte
        // compared is the first of this request, and the kernel may split one large write into
        // several.
        if (write.offset > 0 && write.size > 0 && m_failByte != 0 && data[0] == m_failByte)
            return reply(m_failError);
        Node &node = m_nodes[in.nodeid];
        std::uint64_t size = write.size;
        const std::int64_t quota = m_quota;
        if (quota > 0) {
            const std::int64_t growth = std::int64_t(write.offset + size) - std::int64_t(node.bytes.size());
            const std::int64_t room = quota - totalSize();
            // Writes what fits and reports a short count. With a quota of 100, 90 bytes stored and
            // a file of 20, writing 30 at offset 20 grows it by 30 with room for 10, so size
            // becomes 20 + 10 - 20 = 10. The next write at offset 30 finds no room and fails.
            if (growth > room) {
                if (std::int64_t(node.bytes.size()) + room <= std::int64_t(write.offset))
                    return reply(EDQUOT);
                size = std::uint64_t(std::int64_t(node.bytes.size()) + room) - write.offset;
            }
        }
        // A write that starts beyond the end leaves zero bytes in the gap, as in a sparse file.
        if (write.offset + size > node.bytes.size())
            node.bytes.resize(write.offset + size, '\0');
        std::memcpy(node.bytes.data() + write.offset, data, size);
        node.mtime = now();
        fuse_write_out out{};
        out.size = std::uint32_t(size);
        return reply(0, &out, sizeof out);
    }
    case FUSE_CREATE: {
        fuse_create_in create;
        std::memcpy(&create, arg, sizeof create);
        const std::string name(arg + sizeof create);
        if (in.nodeid != FUSE_ROOT_ID)
            return reply(ENOENT);
        if (m_names.count(name)) {
            if (create.flags & O_EXCL)
                return reply(EEXIST);
        } else {
            Node node;
            // Mode 0666 with a umask of 022 is stored as 0644.
            node.mode = S_IFREG | (create.mode & 07777 & ~create.umask);
            node.nlink = 1;
            node.uid = in.uid;
            node.gid = in.gid;
            node.mtime = now();
            // Ids only count up and are not reused, so a late request for a deleted file cannot
            // reach a newer one.
            m_nodes[m_nextNode] = node;
            m_names[name] = m_nextNode++;
        }
        // A create both looks up and opens, so its answer is the two structs back to back in one
        // payload.
        struct
        {
            fuse_entry_out entry;
            fuse_open_out open;
        } out{entryOf(m_names[name]), {}};
        out.open.open_flags = FOPEN_DIRECT_IO;
        if (create.flags & O_TRUNC)
            m_nodes[m_names[name]].bytes.clear();
        return reply(0, &out, sizeof out);
    }
    case FUSE_UNLINK:
        return reply(unlinkName(std::string(arg)) ? 0 : ENOENT);
    case FUSE_RENAME:
    case FUSE_RENAME2: {
        // The two opcodes differ in the struct ahead of the names. Both names end with a zero
        // byte, hence the 1 added to reach the second.
        const std::size_t skip = in.opcode == FUSE_RENAME ? sizeof(fuse_rename_in) : sizeof(fuse_rename2_in);
        const std::string from(arg + skip);
        const std::string to(arg + skip + from.size() + 1);
        const auto found = m_names.find(from);
        if (found == m_names.end())
            return reply(ENOENT);
        const std::uint64_t id = found->second;
        // The old name goes before the target is unlinked. If both are the same, unlinkName() then
        // finds nothing and the file survives; the other way round, its node could be freed.
        m_names.erase(found);
        unlinkName(to);
        m_names[to] = id;
        return reply(0);
    }
    case FUSE_LINK: {
        fuse_link_in link;
        std::memcpy(&link, arg, sizeof link);
        const std::string name(arg + sizeof link);
        if (!nodeExists(link.oldnodeid))
            return reply(ENOENT);
        if (m_names.count(name))
            return reply(EEXIST);
        m_names[name] = link.oldnodeid;
        ++m_nodes[link.oldnodeid].nlink;
        return replyEntry(link.oldnodeid);
    }
    case FUSE_READDIR: {
        fuse_read_in read;
        std::memcpy(&read, arg, sizeof read);
        std::vector<char> out;
        std::uint64_t index = 0;
        for (const auto &entry : m_names) {
            // The offset is the position of the last entry already received, as given in its off
            // field. With three names and offset 2, only the third is sent; an empty answer ends
            // the listing.
            if (++index <= read.offset)
                continue;
            const std::size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + entry.first.size());
            // Only whole records are sent, padded to the protocol's alignment; the rest wait for
            // the next request.
            if (out.size() + size > read.size)
                break;
            std::vector<char> record(size, '\0');
            fuse_dirent dirent{};
            dirent.ino = entry.second;
            dirent.off = index;
            dirent.namelen = std::uint32_t(entry.first.size());
            // The type bits shifted down give the directory entry type: a regular file, octal
            // 0100000, becomes 8, which is DT_REG.
            dirent.type = (m_nodes[entry.second].mode & S_IFMT) >> 12;
            std::memcpy(record.data(), &dirent, FUSE_NAME_OFFSET);
            std::memcpy(record.data() + FUSE_NAME_OFFSET, entry.first.data(), entry.first.size());
            out.insert(out.end(), record.begin(), record.end());
        }
        return reply(0, out.data(), out.size());
    }
    case FUSE_STATFS: {
        fuse_statfs_out out{};
        // Without a quota the disk claims 1 GiB. Division rounds down, so a quota of 10000 shows 2
        // blocks, and the free count stops at zero if the quota is set below what is stored.
        const std::int64_t quota = m_quota > 0 ? m_quota.load() : std::int64_t(1) << 30;
        out.st.bsize = out.st.frsize = 4096;
        out.st.blocks = std::uint64_t(quota / 4096);
        out.st.bfree = out.st.bavail = std::uint64_t(std::max<std::int64_t>(0, quota - totalSize()) / 4096);
        out.st.files = 1000;
        out.st.ffree = 1000 - m_nodes.size();
        out.st.namelen = 255;
        return reply(0, &out, sizeof out);
    }
    default:
        // No fallocate, no unnamed temporary files, no extended attributes, no folders.
        return reply(ENOSYS);
    }
}
