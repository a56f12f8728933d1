#pragma once

#include <algorithm>
#include <vector>

namespace vantor
{
namespace Tree
{

/** A node that knows its parent and its children. It never owns or deletes them. */
template <class T> class Node
{
public:
    virtual ~Node() = default;

    T* getParent() const noexcept { return parent; }
    const std::vector<T*>& getChildren() const noexcept { return children; }
    int getNumChildren() const noexcept { return static_cast<int> (children.size()); }

protected:
    Node() = default;
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;

    void setParent (T* newParent) noexcept { parent = newParent; }

    /** A negative position, or a position past the last child, appends. */
    void insertChild (T* child, int position)
    {
        if (position < 0 || position >= static_cast<int> (children.size()))
            children.push_back (child);
        else
            children.insert (children.begin() + position, child);
    }

    /** Removes the first occurrence; returns whether there was one. */
    bool eraseChild (T* child)
    {
        const auto found = std::find (children.begin(), children.end(), child);
        if (found == children.end())
            return false;
        children.erase (found);
        return true;
    }

private:
    T* parent = nullptr;
    std::vector<T*> children;
};

} // namespace Tree
} // namespace vantor
