#pragma once

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

// A zero-based dynamic array with reference semantics, the container of every
// numeric table in the program.
//
//  * Copying a DynArray shares its elements: a write through one copy is seen
//    through the other. The engine relies on this (the calculation object writes
//    its results into the very records the main window holds).
//  * SetLength on a shared array gives the resized variable its own elements; the
//    other variables keep the old ones. Growing keeps the leading elements and
//    value-initialises the new ones (0, 0.0, false, empty string).
//  * Clone() makes an independent copy of one level. Nested arrays hold their rows
//    by reference too, so a deep copy needs the Copy...Matrix helpers.
//
// Indexes are int, as in the file formats. An index outside 0..High() is a caller
// error: assert() catches it wherever assertions are on.
template <class T>
class DynArray {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = T*;

  DynArray() = default;
  explicit DynArray(int length) { SetLength(length); }
  DynArray(int length, const T& value) {
    SetLength(length);
    std::fill(begin(), end(), value);
  }
  DynArray(std::initializer_list<T> values) {
    SetLength(static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), begin());
  }
  static DynArray FromVector(const std::vector<T>& values) {
    DynArray a(static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), a.begin());
    return a;
  }

  int Length() const { return buf_ ? buf_->size : 0; }
  int High() const { return Length() - 1; }
  bool IsEmpty() const { return Length() == 0; }

  T& operator[](int i) const {
    assert(buf_ && i >= 0 && i < buf_->size);
    return buf_->data[i];
  }

  T* data() const { return buf_ ? buf_->data.get() : nullptr; }
  T* begin() const { return data(); }
  T* end() const { return data() + Length(); }
  T& front() const { return (*this)[0]; }
  T& back() const { return (*this)[High()]; }

  // True when both variables refer to the same elements (not a comparison of values).
  bool SharesWith(const DynArray& other) const { return buf_ == other.buf_; }
  bool IsShared() const { return buf_ && buf_.use_count() > 1; }

  void SetLength(int length) {
    assert(length >= 0);
    if (length < 0) length = 0;
    if (!buf_) {
      if (length > 0) buf_ = Buffer::Make(length, length);
      return;
    }
    if (buf_.use_count() > 1) {
      auto fresh = Buffer::Make(length, length);
      std::copy_n(buf_->data.get(), std::min(length, buf_->size), fresh->data.get());
      buf_ = std::move(fresh);
      return;
    }
    if (length <= buf_->capacity) {
      // Slots beyond the size are kept value-initialised, so growing within the
      // capacity needs no work; shrinking releases what the dropped slots held.
      for (int i = length; i < buf_->size; ++i) buf_->data[i] = T{};
      buf_->size = length;
      return;
    }
    const int capacity = std::max(length, buf_->capacity + buf_->capacity / 2);
    auto fresh = Buffer::Make(length, capacity);
    std::move(buf_->data.get(), buf_->data.get() + buf_->size, fresh->data.get());
    buf_ = std::move(fresh);
  }

  // Appends one element (amortised: the storage grows geometrically). The value is
  // copied before the storage grows, since it may be an element of this very array.
  void Append(const T& value) {
    T copy = value;
    const int n = Length();
    SetLength(n + 1);
    (*this)[n] = std::move(copy);
  }

  // Drops the reference; other variables sharing the elements keep them.
  void Clear() { buf_.reset(); }

  // An independent copy of this level.
  DynArray Clone() const {
    DynArray copy(Length());
    std::copy(begin(), end(), copy.begin());
    return copy;
  }

  std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

 private:
  struct Buffer {
    std::unique_ptr<T[]> data;
    int size = 0;
    int capacity = 0;
    static std::shared_ptr<Buffer> Make(int size, int capacity) {
      auto b = std::make_shared<Buffer>();
      b->data.reset(new T[static_cast<std::size_t>(capacity)]());
      b->size = size;
      b->capacity = capacity;
      return b;
    }
  };
  std::shared_ptr<Buffer> buf_;
};

// Element-wise comparison of values (operator== is deliberately not defined: with
// reference semantics it would be unclear whether identity or contents is meant).
template <class T>
bool SameValues(const DynArray<T>& a, const DynArray<T>& b) {
  return a.Length() == b.Length() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace qv
