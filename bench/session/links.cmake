# The session benchmarks report through the driver core's error reporter; the
# member benchmarks run on the assembled driver.
set(bench_links vatolbo_core vatolbo_driver)
