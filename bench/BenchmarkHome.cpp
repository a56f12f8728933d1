// Every benchmark program gets a home of its own before its main runs. The processor and file
// meter benchmarks measure through real processors whose constant logger writes into the
// documents folder, and the framework keeps settings under the home: a benchmark run must leave
// the user's own folders as they were. Made during static initialisation because most benchmark
// programs use the library's own main; nothing else reads the environment that early.
#include "common/TemporaryHome.h"

namespace
{
const testsupport::TemporaryHome benchmarkHome ("kestra-bench-home");
} // namespace
