// The cost of the method trace around a member: with the trace inactive it
// must stay close to a member without any trace; with the trace recording it
// is compared with one plain write of the same text.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/bench_main.h"
#include "core/trace/method_trace.h"

namespace {

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
}

HRESULT Body(double value, double* out) {
  *out = value * 2;
  return S_OK;
}

void BM_MemberWithoutTrace(benchmark::State& state) {
  double in = 1.5, out = 0;
  for (auto _ : state) {
    HRESULT hr = Body(in, &out);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MemberWithoutTrace);

void BM_MemberWithInactiveTrace(benchmark::State& state) {
  CTraceWriter writer;  // trace off
  double in = 1.5, out = 0;
  for (auto _ : state) {
    HRESULT hr = S_OK;
    {
      CMethodTrace trace(&writer, "IIviACPwrOutputPhase", "QueryLevel", &hr, MethodTraceParameter("In", in),
                         MethodTraceParameter("Out", &out));
      hr = Body(in, &out);
    }
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MemberWithInactiveTrace);

void BM_MemberWithRecordingTrace(benchmark::State& state) {
  CTraceWriter writer;
  writer.SetTrace(true);
  writer.SetTraceName(TempPath("vatolbo-trace-bench"));
  writer.SetTraceSizeMax(-1);
  writer.SetTraceSaveInterval(1000000);
  if (FAILED(writer.Start("VarndelTolbo"))) {
    state.SkipWithError("cannot create the trace file");
    return;
  }
  double in = 1.5, out = 0;
  for (auto _ : state) {
    HRESULT hr = S_OK;
    {
      CMethodTrace trace(&writer, "IIviACPwrOutputPhase", "QueryLevel", &hr, MethodTraceParameter("In", in),
                         MethodTraceParameter("Out", &out));
      hr = Body(in, &out);
    }
    benchmark::DoNotOptimize(hr);
  }
  const std::string path = writer.GetFilePath();
  writer.Stop();
  ::unlink(path.c_str());
}
BENCHMARK(BM_MemberWithRecordingTrace);

// Baseline of the recording trace: the same amount of text written with two
// write calls (entry and exit), as the writer does.
void BM_TwoPlainWritesOfARecord(benchmark::State& state) {
  const std::string path = TempPath("vatolbo-trace-bench-raw");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string entry =
      "\t<Method Name=\"QueryLevel\" Interface=\"IIviACPwrOutputPhase\" StartTime=\"14:7:9:25\" Thread=\"12345\" "
      "Timestamp=\"1234567890123\">\r\n\t\t<Parameter Name=\"In\" Direction=\"In\" Value=\"1.5\" "
      "DataType=\"Double\"/>\r\n";
  const std::string exit =
      "\t\t<Parameter Name=\"Out\" Direction=\"Out\" Value=\"3\" DataType=\"Double\"/>\r\n\t\t<HRESULT "
      "Value=\"0x00000000\"/>\r\n\t\t<Execution ExecutionTime=\"2.734000e-04\"/>\r\n\t</Method>\r\n";
  for (auto _ : state) {
    benchmark::DoNotOptimize(::write(fd, entry.data(), entry.size()));
    benchmark::DoNotOptimize(::write(fd, exit.data(), exit.size()));
  }
  ::close(fd);
  ::unlink(path.c_str());
}
BENCHMARK(BM_TwoPlainWritesOfARecord);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
