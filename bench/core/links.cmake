# The member-template and Initialize benchmarks run on the assembled driver.
set(bench_links vatolbo_driver)
