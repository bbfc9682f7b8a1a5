# The step benchmark runs on the assembled driver.
set(bench_links vatolbo_driver)
