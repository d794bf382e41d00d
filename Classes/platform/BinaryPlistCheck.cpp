/*
 * Rejects binary property lists whose object graph could blow up a recursive parser, before any
 * parsing happens. Walker reads the 32-byte trailer for the offset and reference sizes, the object
 * count, the top object and the table offset, and checks that these fit the data. It then walks
 * from the top object with an explicit stack of frames instead of recursion. Each object moves
 * from unseen to on the path to done: a container met again while on the path is a cycle, and a
 * done one adds its stored depth and node count without being walked again.
 */
#include "BinaryPlistCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

// Folds `size` bytes, most significant first, into one value; callers pass 1 to 8 bytes, so
// nothing is shifted out. The two bytes 0x01 0x02 give 0x0102 = 258.
uint64_t readBigEndian(const unsigned char *bytes, int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Holds a pointer into the caller's QByteArray, so it must not outlive that data; isSafe builds
// and runs it in one expression.
class Walker
{
public:
    explicit Walker(const QByteArray &data)
        : m_bytes(reinterpret_cast<const unsigned char *>(data.constData()))
        , m_size(uint64_t(data.size()))
    { }

    bool run(int maxDepth, QString &problem)
    {
        // The 8-byte magic plus the 32-byte trailer is the least a file can hold; anything shorter
        // would send the trailer reads below outside the data.
        if (m_size < uint64_t(kHeaderSize + kTrailerSize) || std::memcmp(m_bytes, "bplist00", 8) != 0)
            return fail(problem, QStringLiteral("not a binary property list"));
        const unsigned char *trailer = m_bytes + m_size - kTrailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        const uint64_t top = readBigEndian(trailer + 16, 8);
        m_tableOffset = readBigEndian(trailer + 24, 8);
        // Until the table is known, objects may end no later than the trailer; the check that
        // follows needs this bound.
        m_objectsEnd = m_size - kTrailerSize;
        // The count is checked by division so that count times offset size cannot overflow: a
        // table with 100 bytes of room and 4-byte offsets fits at most 25 objects.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0
            || top >= m_count || m_tableOffset < uint64_t(kHeaderSize) || m_tableOffset > m_objectsEnd
            || m_count > (m_objectsEnd - m_tableOffset) / m_offsetSize)
            return fail(problem, QStringLiteral("damaged property list trailer"));
        // From here on objects must lie before the offset table, which is the bound describe tests
        // against.
        m_objectsEnd = m_tableOffset;

        std::vector<uint8_t> state(m_count, 0); // 0 unseen, 1 on the path, 2 done
        // The longest chain of containers below each done object, itself included; a leaf counts
        // 1.
        std::vector<uint32_t> depth(m_count, 0);
        // How many nodes each done object becomes once every shared reference is copied out as a
        // parser would; saturated, so crafted sharing cannot wrap it.
        std::vector<uint64_t> expanded(m_count, 0);
        // Far more than any real file expands to, far less than a crafted one.
        const uint64_t expansionLimit = 8 * m_size + 1024;

        // One container being walked: where its references start, how many there are, which one is
        // next, and the deepest child depth and child node total gathered so far.
        struct Frame
        {
            uint64_t object;
            uint64_t refsAt;
            uint64_t refCount;
            uint64_t next;
            uint32_t childDepth;
            uint64_t childNodes;
        };
        std::vector<Frame> stack;

        // Handles one reference. A leaf is finished on the spot, an unseen container is pushed to
        // be walked later, and a done object adds its stored depth and node count to the caller's
        // totals. A container still on the path is a cycle. Returns false with the reason set.
        auto visit = [&](uint64_t object, uint32_t &childDepth, uint64_t &childNodes) -> bool {
            if (state[object] == 1)
                return fail(problem, QStringLiteral("a container holds itself"));
            if (state[object] == 0) {
                uint64_t refsAt = 0;
                uint64_t refCount = 0;
                bool container = false;
                if (!describe(object, container, refsAt, refCount))
                    return fail(problem, QStringLiteral("damaged property list object"));
                if (!container) {
                    state[object] = 2;
                    depth[object] = 1;
                    expanded[object] = 1;
                } else {
                    // The stack holds exactly the containers on the current path, so its size is
                    // the nesting depth; with maxDepth 64 the 65th nested container is refused.
                    if (stack.size() >= size_t(maxDepth))
                        return fail(problem, QStringLiteral("the property list nests too deeply"));
                    state[object] = 1;
                    // Returns without touching the totals: the container's own depth and count are
                    // known only once it is popped, and they are then added to its parent below.
                    stack.push_back({ object, refsAt, refCount, 0, 0, 0 });
                    return true;
                }
            }
            childDepth = std::max(childDepth, depth[object]);
            childNodes = saturatingAdd(childNodes, expanded[object]);
            return true;
        };

        uint32_t topDepth = 0;
        uint64_t topNodes = 0;
        // The top object is handled like any child, with totals nobody reads; if it is a leaf, the
        // loop below does not run.
        if (!visit(top, topDepth, topNodes))
            return false;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next < frame.refCount) {
                const uint64_t child
                    = readBigEndian(m_bytes + frame.refsAt + frame.next * m_refSize, m_refSize);
                ++frame.next;
                // Only the index is checked here; whether the offset behind it is sane is checked
                // by describe once visit reaches the object.
                if (child >= m_count)
                    return fail(problem, QStringLiteral("a reference points outside the property list"));
                // visit may grow the stack, so the frame is looked up again.
                uint32_t childDepth = frame.childDepth;
                uint64_t childNodes = frame.childNodes;
                const size_t index = stack.size() - 1;
                if (!visit(child, childDepth, childNodes))
                    return false;
                stack[index].childDepth = childDepth;
                stack[index].childNodes = childNodes;
                continue;
            }
            // Copied before pop_back, which destroys the frame the reference points at.
            const Frame done = frame;
            stack.pop_back();
            state[done.object] = 2;
            // Depth is one more than the deepest child: an array of two leaves gets 2, and an
            // array holding that array gets 3.
            depth[done.object] = done.childDepth + 1;
            expanded[done.object] = saturatingAdd(done.childNodes, 1);
            // A 1000-byte file allows 8 * 1000 + 1024 = 9024 nodes. An array whose entries all
            // repeat one large shared array passes this quickly, even though each object is walked
            // once.
            if (expanded[done.object] > expansionLimit)
                return fail(problem, QStringLiteral("the property list expands too far"));
            if (!stack.empty()) {
                Frame &parent = stack.back();
                // The child was pushed by visit rather than returned to the loop, so its totals
                // reach the parent only here.
                parent.childDepth = std::max(parent.childDepth, depth[done.object]);
                parent.childNodes = saturatingAdd(parent.childNodes, expanded[done.object]);
            }
        }
        return true;
    }

private:
    // Clamps at UINT64_MAX instead of wrapping, so a huge total still compares above the limit.
    static uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

    static bool fail(QString &problem, const QString &reason)
    {
        problem = reason;
        return false;
    }

    // Where an object's references start and how many there are; leaves
    // (everything but arrays, sets and dictionaries) have none.
    bool describe(uint64_t object, bool &container, uint64_t &refsAt, uint64_t &refCount) const
    {
        // The entry read lies inside the data because run bounded count times offset size by the
        // room before the trailer.
        const uint64_t offset = readBigEndian(m_bytes + m_tableOffset + object * m_offsetSize, m_offsetSize);
        if (offset < uint64_t(kHeaderSize) || offset >= m_objectsEnd)
            return false;
        const unsigned char marker = m_bytes[offset];
        const int type = marker >> 4;
        // Only arrays (0xA), sets (0xC) and dictionaries (0xD) hold references; every other marker
        // is a leaf whatever its length, since the walk never reads a leaf's payload.
        container = type == 0xA || type == 0xC || type == 0xD;
        if (!container)
            return true;
        // A low nibble of 15 means the count follows as an integer object whose low nibble is the
        // power of two of its size: 1, 2, 4 or 8 bytes.
        uint64_t count = marker & 0x0F;
        uint64_t at = offset + 1;
        if (count == 0x0F) {
            if (at >= m_objectsEnd)
                return false;
            const unsigned char intMarker = m_bytes[at];
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
                return false;
            const int size = 1 << (intMarker & 0x0F);
            if (at + 1 + size > m_objectsEnd)
                return false;
            count = readBigEndian(m_bytes + at + 1, size);
            at += 1 + size;
        }
        // A dictionary lists all its keys and then all its values, so each entry takes two
        // references.
        const uint64_t perEntry = type == 0xD ? 2 : 1;
        // Divided rather than multiplied so that a crafted count cannot overflow: 40 bytes left
        // with 2-byte references fit at most 10 dictionary entries.
        if (count > (m_objectsEnd - at) / m_refSize / perEntry)
            return false;
        refsAt = at;
        refCount = count * perEntry;
        return true;
    }

    const unsigned char *m_bytes;
    uint64_t m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    uint64_t m_count = 0;
    uint64_t m_tableOffset = 0;
    uint64_t m_objectsEnd = 0;
};

} // namespace

// An empty reason means the data passed.
bool BinaryPlistCheck::isSafe(const QByteArray &data, int maxDepth, QString *problem)
{
    QString reason;
    const bool ok = Walker(data).run(maxDepth, reason);
    if (problem)
        *problem = reason;
    return ok;
}
