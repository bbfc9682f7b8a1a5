# The session benchmark reports through the driver core's error reporter.
set(bench_links vatolbo_core)
