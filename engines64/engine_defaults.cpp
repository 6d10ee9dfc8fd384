#include <sched.h>

#include <thread>

#include "engines64/engine_state.h"
#include "numeric/fvector.h"

namespace qv::engine64 {

int EngineProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    // Only the lowest 32 bits of the mask count, so at most 32 workers.
    int n = 0;
    for (int cpu = 0; cpu < 32; ++cpu)
      if (CPU_ISSET(cpu, &set)) ++n;
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

void SetEngineDefaults(EngineState& st) {
  // Denormal numbers would slow the single-precision kernels by orders of magnitude.
  SetFlushToZero();
  st.StaticShiftFactor = 3.0;
  st.BFactor = 1;
  st.OptimizeSmoothing = 1;
  st.SmoothingDecrease = 1.1;
  st.TopRows = 0;
  st.IRLSUseModel = 0;
  st.IPMode = 0;
  st.WavenumberCount = 12;
  st.SingularityRemoval = 0;
  st.IRLSEpsilon = 0.01;
  st.DepthWeighting = 0.0;
  st.ThreadCount = EngineProcessorCount();
}

double WavenumberWeight(const EngineState& st, int w, int distanceClass) {
  return st.WavenumberWeights[st.WeightsByDistance ? distanceClass : 0][w];
}

}  // namespace qv::engine64
