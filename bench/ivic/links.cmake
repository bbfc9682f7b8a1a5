# The C rows call libvatolbo.so.1 as a C program does; the member pairs
# beside them run on the assembled driver.
set(bench_library vatolbo_driver)
set(bench_c_api ON)
