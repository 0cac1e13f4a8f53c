function h() return {1, 2.5, "two \"quoted\" \\", true, {name = "x", count = 3}, {}} end
