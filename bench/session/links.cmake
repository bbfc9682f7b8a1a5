# The session benchmarks report through the driver core's error reporter; the
# member benchmarks run on the assembled driver, the C rows through
# libvatolbo.so.1.
set(bench_links vatolbo_core vatolbo_driver)
set(bench_c_api ON)
