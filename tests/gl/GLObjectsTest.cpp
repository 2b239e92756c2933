// The owners of GL object names: each deletes what it holds when it goes,
// one moved from or released deletes nothing, and a move onto an owner
// deletes what that owner held.

#include "GLTest.h"

#include "render/gl/GLObjects.h"

namespace {

// GL knows a name as an object only once it has been bound (or, for a
// query, begun): each kind makes one that GL knows.
struct TextureKind {
    using Owner = Texture;
    // How many consecutive names one owner holds; the fixture's known() counts over this many.
    static constexpr int kNames = 1;
    static Owner make()
    {
        Owner owner = makeTexture();
        glBindTexture(GL_TEXTURE_2D, owner.get());
        // Unbound again before the owner is returned, so no binding is left behind for the test
        // that follows.
        glBindTexture(GL_TEXTURE_2D, 0);
        return owner;
    }
    static unsigned first(const Owner& owner) { return owner.get(); }
    static bool known(unsigned name) { return glIsTexture(name); }
    // Takes the bare name, for use after release(), when no owner is left to delete it.
    static void remove(unsigned name) { deleteTexture(name); }
};

struct BufferKind {
    using Owner = Buffer;
    static constexpr int kNames = 1;
    static Owner make()
    {
        Owner owner = makeBuffer();
        glBindBuffer(GL_ARRAY_BUFFER, owner.get());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return owner;
    }
    static unsigned first(const Owner& owner) { return owner.get(); }
    static bool known(unsigned name) { return glIsBuffer(name); }
    static void remove(unsigned name) { deleteBuffer(name); }
};

struct QueryKind {
    using Owner = Query;
    static constexpr int kNames = 1;
    static Owner make()
    {
        Owner owner = makeQuery();
        // An empty begin and end is enough to make the name a query object. It is ended at once
        // because GL allows only one active query per target.
        glBeginQuery(GL_SAMPLES_PASSED, owner.get());
        glEndQuery(GL_SAMPLES_PASSED);
        return owner;
    }
    static unsigned first(const Owner& owner) { return owner.get(); }
    static bool known(unsigned name) { return glIsQuery(name); }
    static void remove(unsigned name) { deleteQuery(name); }
};

struct RenderbufferKind {
    using Owner = Renderbuffer;
    static constexpr int kNames = 1;
    static Owner make()
    {
        Owner owner = makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, owner.get());
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return owner;
    }
    static unsigned first(const Owner& owner) { return owner.get(); }
    static bool known(unsigned name) { return glIsRenderbuffer(name); }
    static void remove(unsigned name) { deleteRenderbuffer(name); }
};

struct FramebufferNameKind {
    using Owner = FramebufferName;
    static constexpr int kNames = 1;
    static Owner make()
    {
        Owner owner = makeFramebufferName();
        GLint bound = 0;
        // The current binding is read and put back, not assumed to be 0, so the framebuffer the
        // surface had bound stays bound.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        glBindFramebuffer(GL_FRAMEBUFFER, owner.get());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        return owner;
    }
    static unsigned first(const Owner& owner) { return owner.get(); }
    static bool known(unsigned name) { return glIsFramebuffer(name); }
    static void remove(unsigned name) { deleteFramebuffer(name); }
};

struct ListRangeKind {
    using Owner = ListRange;
    // More than one name, so that an owner which deleted only the first of its range would leave a
    // count of 2 and fail.
    static constexpr int kNames = 3;
    // No binding step is needed here: glGenLists creates empty lists, which glIsList knows at
    // once.
    static Owner make() { return ListRange::make(kNames); }
    static unsigned first(const Owner& owner) { return owner.first(); }
    static bool known(unsigned name) { return glIsList(name); }
    static void remove(unsigned name) { glDeleteLists(name, kNames); }
};

// Runs each test below once per kind. A kind supplies make, first, known and remove, so the tests
// never name a GL object type themselves. As the counting goes by name and not by owner, it still
// works after the owner has gone.
template <class Kind>
class GLObjectsTest : public GLTest {
protected:
    // How many of the names from `first` GL knows.
    static int known(unsigned first)
    {
        int count = 0;
        for (int i = 0; i < Kind::kNames; ++i)
            count += Kind::known(first + i);
        return count;
    }
};

using Kinds =
    ::testing::Types<TextureKind, BufferKind, QueryKind, RenderbufferKind, FramebufferNameKind, ListRangeKind>;
TYPED_TEST_SUITE(GLObjectsTest, Kinds);

}  // namespace

// Covers both ways of giving names up: the destructor at the end of the inner block, then an
// explicit reset().
TYPED_TEST(GLObjectsTest, DeletesItsNamesWhenItGoes)
{
    unsigned first = 0;
    {
        auto owner = TypeParam::make();
        first = TypeParam::first(owner);
        ASSERT_NE(first, 0u);
        // GL must know the names beforehand, or the 0 expected after the block would prove
        // nothing.
        EXPECT_EQ(this->known(first), TypeParam::kNames);
    }
    EXPECT_EQ(this->known(first), 0);

    auto owner = TypeParam::make();
    // Read again for the new owner, since GL may or may not hand out the same name a second time.
    first = TypeParam::first(owner);
    owner.reset();
    EXPECT_FALSE(owner);
    EXPECT_EQ(this->known(first), 0);
}

// Follows one set of names from owner to owner: from, then to, then other. They must outlive each
// owner that has given them up.
TYPED_TEST(GLObjectsTest, AMovedFromOwnerDeletesNothing)
{
    auto from = TypeParam::make();
    const unsigned first = TypeParam::first(from);
    auto to = std::move(from);
    EXPECT_FALSE(from);
    // An emptied owner is reset, then moved from again into one that is destroyed at once; neither
    // may touch the names that `to` now holds.
    from.reset();
    {
        auto gone = std::move(from);
    }
    EXPECT_EQ(this->known(first), TypeParam::kNames);

    // Moved onto an owner, the names it held go and the moved ones stay.
    auto other = TypeParam::make();
    const unsigned replaced = TypeParam::first(other);
    // The assignment has to delete the old names itself, because overwriting them would leave
    // nobody to do it.
    other = std::move(to);
    EXPECT_EQ(this->known(replaced), 0);
    EXPECT_EQ(this->known(first), TypeParam::kNames);
    // The survivor must also report the moved name, not just keep it alive in GL.
    EXPECT_EQ(TypeParam::first(other), first);
}

// After release() the caller owns the names, so the reset() that follows has nothing to delete and
// all kNames of them are still known.
TYPED_TEST(GLObjectsTest, ReleasedNamesStay)
{
    auto owner = TypeParam::make();
    const unsigned first = owner.release();
    ASSERT_NE(first, 0u);
    EXPECT_FALSE(owner);
    owner.reset();
    EXPECT_EQ(this->known(first), TypeParam::kNames);
    // Nothing owns the names any more, so the test deletes them by hand.
    TypeParam::remove(first);
}

// No surface is opened here, so an empty range must come back without relying on a context from
// this test. A negative count is treated like 0, and count() reports 0 and not the -1 asked for.
TEST(ListRange, AskingForNoListsGivesNone)
{
    for (int count : {0, -1}) {
        ListRange lists = ListRange::make(count);
        EXPECT_FALSE(lists) << count;
        EXPECT_EQ(lists.count(), 0) << count;
    }
}
