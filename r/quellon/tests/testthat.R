library(testthat)
library(quellon)

test_check("quellon")
