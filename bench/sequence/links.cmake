# The step benchmark runs on the assembled driver, its C row through
# libvatolbo.so.1.
set(bench_links vatolbo_driver)
set(bench_c_api ON)
