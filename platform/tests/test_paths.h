#pragma once
// The source and build folders of this checkout, for tests and benchmarks that open the
// bundled examples or write pictures beside the build. They come from one generated
// file compiled once per build folder, so that the test objects themselves do not
// depend on where the checkout lies (a compiler cache shares them between checkouts).

namespace qv::test_paths {
const char* SourceDir();
const char* BinaryDir();
}  // namespace qv::test_paths

#define QV_SOURCE_DIR (::qv::test_paths::SourceDir())
#define QV_BINARY_DIR (::qv::test_paths::BinaryDir())

// The programs the tests start, where this build folder puts them.
namespace qv::test_paths {
const char* Engine64();
const char* EngineTD64();
const char* FakeEngine();
}  // namespace qv::test_paths

#define QV_ENGINE64 (::qv::test_paths::Engine64())
#define QV_ENGINETD64 (::qv::test_paths::EngineTD64())
#define QV_FAKE_ENGINE (::qv::test_paths::FakeEngine())
