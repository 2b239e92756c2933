#pragma once

#include <utility>

// Owners of GL object names in the context that is current when they are
// made. Each deletes its names when it goes, so the context must still be
// current then; a moved-from owner is empty and deletes nothing.

// One name of a kind that GL deletes one at a time.
template <void (*Delete)(unsigned)>
class GLName {
public:
    GLName() = default;
    explicit GLName(unsigned name) : name_(name) {}
    ~GLName() { reset(); }
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;
    GLName(GLName&& other) noexcept : name_(other.release()) {}
    GLName& operator=(GLName&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    unsigned get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // Gives the name up without deleting it.
    unsigned release() { return std::exchange(name_, 0); }
    // Deletes the name held, if any, and takes `name`.
    void reset(unsigned name = 0)
    {
        if (name_ != 0)
            Delete(name_);
        name_ = name;
    }

private:
    unsigned name_ = 0;
};

void deleteTexture(unsigned name);
void deleteBuffer(unsigned name);
void deleteQuery(unsigned name);
void deleteRenderbuffer(unsigned name);
void deleteFramebuffer(unsigned name);

using Texture = GLName<deleteTexture>;
using Buffer = GLName<deleteBuffer>;
using Query = GLName<deleteQuery>;
using Renderbuffer = GLName<deleteRenderbuffer>;
using FramebufferName = GLName<deleteFramebuffer>;

Texture makeTexture();
// Buffer objects and queries need GL 1.5 (see GLCapabilities).
Buffer makeBuffer();
Query makeQuery();
Renderbuffer makeRenderbuffer();
FramebufferName makeFramebufferName();

// A run of consecutive display lists, deleted together.
class ListRange {
public:
    ListRange() = default;
    // `count` new lists; empty when GL has none to give.
    static ListRange make(int count);
    ~ListRange() { reset(); }
    ListRange(const ListRange&) = delete;
    ListRange& operator=(const ListRange&) = delete;
    ListRange(ListRange&& other) noexcept;
    ListRange& operator=(ListRange&& other) noexcept;

    // The first list's name, 0 when empty.
    unsigned first() const { return first_; }
    int count() const { return count_; }
    explicit operator bool() const { return first_ != 0; }
    // Gives the lists up without deleting them; returns the first.
    unsigned release();
    void reset();

private:
    ListRange(unsigned first, int count) : first_(first), count_(count) {}

    unsigned first_ = 0;
    int count_ = 0;
};
